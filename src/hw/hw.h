// Display adapter, video mode and mouse detection.
#pragma once

// Letter code of the display adapter: 'V' VGA/MCGA, 'E' EGA, 'H' Hercules, 'M' monochrome,
// 'Q' colour adapter in black-and-white mode, 'C' CGA, 'O' other.
extern int adapter;

int getAdapter();
int getMode();
int mouse_present();

// The detection results back as at process start (for tests).
void reset_hw_state();
