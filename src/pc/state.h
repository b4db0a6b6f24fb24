// Internal to the emulated PC: resets of its parts and the keyboard queue they share.
#pragma once

#include <optional>

#include "pc/console.h"

namespace pc::detail {

void reset_video();
void reset_keyboard();
void reset_timer();
void reset_dos();

KeyQueue& key_queue();
// Set by key_waiting(); tells the tick word that keys are being watched.
bool take_keys_watched();
// The task before_next_wait asked for, run while its time has come, the screen shown first
// unless it is `shown` already; then when a task is next due (nothing when none is asked for).
std::optional<Nanos> run_due_wait_tasks(bool shown);

}  // namespace pc::detail
