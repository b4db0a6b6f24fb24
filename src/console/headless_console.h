// The tests' console: scripted keys, a virtual clock, captured output.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"

namespace console {

// Thrown when the program waits for a key that the script does not hold.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("program waits for a key the script does not hold") {}
};

class HeadlessConsole final : public pc::Console {
 public:
  HeadlessConsole();

  // The script: keys and input events are handed to the program in order.
  void push(pc::Input input) { script_.push_back(input); }
  void push(std::initializer_list<std::uint16_t> keys);
  void push_text(std::string_view text);  // each byte as its BIOS code
  // Mouse events that arrive while reporting is off are dropped, as a terminal would not send
  // them.
  void push_mouse(pc::MouseEvent event) { script_.push_back(pc::Input::mouse_event(event)); }
  // The text's bytes between a paste start and end.
  void push_paste(std::string_view text);
  std::size_t keys_left() const { return script_.size(); }
  bool mouse_reporting() const { return mouse_reporting_; }

  // Called with screen memory every time the program waits for a key.
  std::function<void(const ScreenMemory&)> on_key_wait;
  // Called with screen memory for every animation frame.
  std::function<void(const ScreenMemory&)> on_frame;
  // The console's own store of files, as a browser's is; without one every file is stored.
  std::function<pc::FileStore(const std::string& written, const std::string& path, bool replace)>
      store;

  void set_colours(bool colours) { colours_ = colours; }
  void set_clock(Nanos since_midnight) { now_ = since_midnight; }

  int bells() const { return bells_; }
  int frames() const { return frames_; }
  int presents() const { return presents_; }
  bool started() const { return started_; }
  const std::string& stdout_text() const { return stdout_; }
  const std::string& stderr_text() const { return stderr_; }
  int plain_clears() const { return plain_clears_; }

  void start() override { started_ = true; }
  void present(const ScreenMemory& screen) override;
  void present_frame(const ScreenMemory& screen) override;
  void poll_keys(KeyQueue& keys) override;
  void wait_keys(KeyQueue& keys, std::optional<Nanos> deadline) override;
  Nanos now() override { return now_; }
  void bell() override { ++bells_; }
  void write_stdout(std::string_view text) override { stdout_ += text; }
  void write_stderr(std::string_view text) override { stderr_ += text; }
  void clear_plain() override { ++plain_clears_; }
  bool has_colours() const override { return colours_; }
  pc::FileStore store_file(const std::string& written, const std::string& path,
                           bool replace) override {
    return store ? store(written, path, replace) : pc::FileStore::kStored;
  }
  void set_mouse_reporting(bool on) override { mouse_reporting_ = on; }

 private:
  KeyQueue script_;
  Nanos now_;
  bool colours_ = true;
  bool started_ = false;
  bool mouse_reporting_ = false;
  int bells_ = 0;
  int frames_ = 0;
  int presents_ = 0;
  int plain_clears_ = 0;
  std::string stdout_;
  std::string stderr_;
};

}  // namespace console
