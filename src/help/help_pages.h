// The pages of the help screen: two, and a third in the assist mode. Each string is one
// wn_printf call and starts with a line feed, so interior row 0 stays empty; the strings of
// page two are the lines of its prose, a lone line feed the blank row between two paragraphs.
#pragma once

inline constexpr const char* kHelpPageOne[] = {
    "\n Command Line :  KORVANEX [/Q=QUOTENAME] [/M] [/?]\n",
    "\n          /Q  = Name of previously saved quote",
    "\n          /M  = Use Monochrome Mode",
    "\n          /?  = Help",
    "\n",
    "\n Function Keys in use :                           Active During\n",
    "\n          F1  = Help Screen                       Enter Quote, Solve Quote",
    "\n          F3  = Clear Current Letter Settings     Solve Quote",
    "\n          F7  = Save Quote (Current Directory)    Solve Quote",
    "\n          F10 = Re-Edit Quote                     Solve Quote",
};

// The first page in a web page: its options are in the address and its files in the browser's
// store; the same columns as the command line's.
inline constexpr const char* kHelpPageOneAddress[] = {
    "\n Page Address :  index.html?q=QUOTENAME&m&help\n",
    "\n          ?q  = Name of a quote saved in this browser",
    "\n          ?m  = Use Monochrome Mode",
    "\n          ?help = Help first",
    "\n",
    "\n Function Keys in use :                           Active During\n",
    "\n          F1  = Help Screen                       Enter Quote, Solve Quote",
    "\n          F3  = Clear Current Letter Settings     Solve Quote",
    "\n          F7  = Save Quote (Browser's Store)      Solve Quote",
    "\n          F10 = Re-Edit Quote                     Solve Quote",
};

// Every line at most 74 characters with its indent, so the text never reaches the border.
inline constexpr const char* kHelpPageTwo[] = {
    "\n KORVANEX.EXE was written for people who solve cryptoquotes. It lets you",
    "\n complete an enciphered quote without pencil and paper, and it gives you a",
    "\n fast way of changing letters without making errors.",
    "\n",
    "\n To use it, you first type in the enciphered quote as it is printed; as a",
    "\n convenience, a tally of the letters used is shown beneath it while you",
    "\n type. There are 7 lines of 64 letters each, which is enough room for the",
    "\n longest quote. The cursor keys move the cursor around the screen: PAGE_UP",
    "\n takes it to the top left-hand corner of the quote, and PAGE_DOWN takes it",
    "\n to the bottom right-hand corner. When the quote has been typed in, press",
    "\n HOME to start the solving stage.",
    "\n",
    "\n The solving stage does not solve the quote for you in any way, since that",
    "\n would take the fun out of it. The cursor is placed in the letters box:",
    "\n move it with the cursor keys to the letter you want to change, and type",
    "\n the new letter there. Capital letters are then put in place of the",
    "\n lower-case letters, wherever that letter appears in the quote. A list of",
    "\n the letters not yet used is shown at the bottom of the screen.",
    "\n Once the quote is solved, press HOME to start another quote, or press the",
    "\n ESCape key to end the program. ESCape may be pressed at any time to end",
    "\n the program.",
};

// The assist mode's keys, shown only when the mode is on, after the line that tells how the
// mode is asked for: on the command line, or in the web page's address (which has no --solves).
inline constexpr const char* kHelpAssistCommandLine =
    "\n Assist Mode :  KORVANEX /A    (/R resumes the last solve, --solves lists)\n";
inline constexpr const char* kHelpAssistAddress =
    "\n Assist Mode :  ?a in the page's address    (?r resumes the last solve)\n";
inline constexpr const char* kHelpPageAssist[] = {
    "\n Keys in use while solving :\n",
    "\n          F2        = Analysis; PGDN: repeats, contacts, pattern words",
    "\n          F4        = The key: both alphabets and their runs; = gives a",
    "\n                      letter the quote lacks a partner",
    "\n          F5        = Pencil: each cipher letter under its letter",
    "\n          SHIFT+x   = Assign x tentatively: it shows in another colour",
    "\n          F7        = Save Quote as typed; the letters stay on the screen",
    "\n          END       = Next letter without an assignment",
    "\n          /x, ALT+x = Go to cipher letter x",
    "\n          BACKSPACE = Undo the last change of the letters",
    "\n          MOUSE     = A click selects a letter; the wheel moves the cursor",
    "\n",
    "\n A letter taken from another cipher letter is told on the hint line with a",
    "\n bell. F10 keeps the letters of the cipher letters still in the quote. A",
    "\n key that closes F2 or F4 acts as well (ESC, HOME only close). On pattern",
    "\n pages ? looks up a pattern (xyzxE: capitals known); ENTER: every fit.",
};
