// What the solving screen tells an aid at its named points, and asks of it. The plain screen
// has an aid that does nothing; the assist mode is one.
#pragma once

#include <cstdint>

#include "pc/input.h"
#include "puzzle/quote_view.h"
#include "puzzle/state.h"

class SolvingAid {
 public:
  // What next_key returns when the aid has acted on other input than a key.
  static constexpr int kActed = -1;

  virtual ~SolvingAid() = default;

  // The screen has opened with the cursor on `current`; returns the letter it starts on.
  virtual int opened(int current) { return current; }
  // The screen waits for a key, the cursor on `current`.
  virtual void waiting(int current) { (void)current; }
  // The next key for the screen; the plain screen reads keys only. An aid that reads other
  // input too acts on it here (it may move the cursor) and returns kActed.
  virtual int next_key(int& current) {
    (void)current;
    return v_getch();
  }
  // A key the screen itself does nothing with; true when the aid used it. It may move the cursor.
  virtual bool key(int key, int& current) {
    (void)key;
    (void)current;
    return false;
  }
  // A key of the screen changed the assignments from `before`.
  virtual void changed(const cryptoquote::Assignments& before) { (void)before; }
  // F10's editing is over; it began by undoing every assignment in `before`.
  virtual void edited(const cryptoquote::Assignments& before) { (void)before; }
  // F7: an aid that saves the quote as typed itself, leaving the screen as it is, returns true.
  virtual bool save() { return false; }
  // A window is about to cover the quote (true), or has gone again (false).
  virtual void covering(bool begins) { (void)begins; }
  // The letter whose occurrences the quote shows highlighted, or kNoHighlight.
  virtual int highlight(int current) const {
    (void)current;
    return kNoHighlight;
  }
  // The cipher letters whose capitals the quote shows as tentative, one bit each (a the lowest).
  virtual std::uint32_t tentative() const { return 0; }
  // The screen is about to close.
  virtual void closed() {}
};

// The aid of this run: the assist mode's when it is on, else one that does nothing.
SolvingAid& solving_aid();
