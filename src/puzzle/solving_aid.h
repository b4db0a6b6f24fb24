// What the solving screen tells an aid at its named points, and asks of it. The plain screen
// has an aid that does nothing; the assist mode is one.
#pragma once

#include "puzzle/state.h"

class SolvingAid {
 public:
  virtual ~SolvingAid() = default;

  // The screen has opened with the cursor on `current`; returns the letter it starts on.
  virtual int opened(int current) { return current; }
  // The screen waits for a key, the cursor on `current`.
  virtual void waiting(int current) { (void)current; }
  // A key the screen itself does nothing with; true when the aid used it. It may move the cursor.
  virtual bool key(int key, int& current) {
    (void)key;
    (void)current;
    return false;
  }
  // A mouse press at screen cell (row, col); true when the aid used it.
  virtual bool click(int row, int col, int& current) {
    (void)row;
    (void)col;
    (void)current;
    return false;
  }
  // The wheel turned `notches` (down is positive) over the screen.
  virtual void wheel(int notches, int& current) {
    (void)notches;
    (void)current;
  }
  // A key of the screen changed the assignments from `before`.
  virtual void changed(const cryptoquote::Assignments& before) { (void)before; }
  // F7 undid every assignment in `before` and saved the quote as typed.
  virtual void saved(const cryptoquote::Assignments& before) { (void)before; }
  // F10's editing is over; the assignments were undone before it.
  virtual void edited() {}
  // A window is about to cover the quote (true), or has gone again (false).
  virtual void covering(bool begins) { (void)begins; }
  // The letter whose occurrences the quote shows highlighted, or kNoHighlight.
  virtual int highlight(int current) const {
    (void)current;
    return -1;
  }
  // The screen is about to close.
  virtual void closed() {}
};

// The aid of this run: the assist mode's when it is on, else one that does nothing.
SolvingAid& solving_aid();
