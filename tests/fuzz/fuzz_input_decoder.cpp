// libFuzzer target for the input decoder: the terminal's bytes in reads at varying gaps. Whatever
// they are, the decoder waits only for what may still come, settles everything once the escape
// delay has passed, and never gives more keys than three for each byte.
//
// Input: chunks of [length (low 4 bits), whether the console left bytes unread after them (bit 4)
// and whether they may have come as early as the read before (bit 5), gap in milliseconds (0 to
// 255), that many bytes].
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "translation/input_decoder.h"

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "input decoder: %s\n", what);
  std::abort();
}

const console::KeyTable& keys() {
  static const console::KeyTable table = [] {
    console::KeyTable t;
    console::add_emulator_keys(t);
    t.add("\033Ot", console::numbered_function_key(5), console::KeySource::kTerminfoFunction);
    t.add("\033\t", console::TermInput::named(console::TermKey::kBackTab),
          console::KeySource::kTerminfo);
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks a single-byte locale instead of UTF-8.
  std::optional<console::SingleByteSet> latin1;
  if (data[0] & 1) {
    latin1.emplace();
    for (int b = 0x80; b <= 0xFF; ++b) (*latin1)[b - 0x80] = static_cast<char32_t>(b);
  }
  console::InputDecoder decoder(keys(), latin1);
  std::deque<console::InputEvent> events;
  console::Nanos now{};
  std::size_t fed = 0;
  for (std::size_t i = 1; i + 1 < size;) {
    const std::size_t length = data[i] & 0x0F;
    const bool unread = (data[i] & 0x10) != 0;
    const console::Nanos since =
        (data[i] & 0x20) != 0 ? now : now + std::chrono::milliseconds(data[i + 1]);
    now += std::chrono::milliseconds(data[i + 1]);
    i += 2;
    const std::size_t take = std::min(length, size - i);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i), take), now, since);
    fed += take;
    i += take;
    decoder.decode(now, events, unread);
    // Bytes held for unread ones may wait past their time.
    if (auto deadline = decoder.deadline(); deadline && !unread)
      require(*deadline > now, "waits for what is decided");
    require(decoder.deadline().has_value() == (decoder.undecoded() > 0), "deadline and bytes");
  }
  decoder.decode(now + console::kEscapeDelay, events);
  require(decoder.undecoded() == 0, "bytes left once the delay has passed");
  require(!decoder.deadline(), "still waiting once the delay has passed");
  require(events.size() <= 3 * fed, "more keys than bytes can give");
  return 0;
}
