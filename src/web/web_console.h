// The browser's console: screen memory drawn by the page, keys from its events. A wait suspends
// the program (Asyncify) until the page has an event for it or the deadline passes.
#pragma once

#include "pc/console.h"
#include "translation/input_decoder.h"

namespace web {

class WebConsole final : public pc::Console {
 public:
  WebConsole();

  void start() override;
  void present(const pc::ScreenMemory& screen) override;
  void present_frame(const pc::ScreenMemory& screen) override;
  void poll_keys(pc::KeyQueue& keys) override;
  void wait_keys(pc::KeyQueue& keys, std::optional<pc::Nanos> deadline) override;
  void set_mouse_reporting(bool on) override;
  pc::Nanos now() override;
  void bell() override;
  void write_stdout(std::string_view text) override;
  void write_stderr(std::string_view text) override;
  void clear_plain() override;
  bool has_colours() const override { return true; }
  // The page keeps files in the browser's IndexedDB, one transaction per file.
  pc::FileStore store_file(const std::string& written, const std::string& path,
                           bool replace) override;
  void file_removed(const std::string& path) override;
  // A Web Lock of the name, held until let go or until the tab goes.
  pc::NameHold hold_name(const std::string& name) override;
  void let_go_name(const std::string& name) override;
  void set_pause_keys(bool watched) override;

 private:
  // Pasted text goes through the terminal's decoder as a bracketed paste, so it is typed alike.
  console::InputDecoder paste_decoder_;
};

}  // namespace web
