// Internal to the emulated PC: resets of its parts and the keyboard queue they share.
#pragma once

#include "pc/console.h"

namespace pc::detail {

void reset_video();
void reset_keyboard();
void reset_timer();
void reset_dos();

KeyQueue& key_queue();
// Set by key_waiting(); tells the tick word that keys are being watched.
bool take_keys_watched();

}  // namespace pc::detail
