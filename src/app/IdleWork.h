#pragma once

class Form;

// The work the program does for speed while the user is not waiting on it:
// the faces, glyphs and drawing code of the results window and of the opcode
// map are loaded once the main window is on the screen, and the allocator gives
// freed memory back to the system once a window is gone. None of it changes
// what a window shows.
namespace IdleWork {

// Starts it for a main window about to be shown: the warm-up runs 400 ms after
// the window's first paint, and every window unloaded from now on is followed
// by a trim.
void start(Form *main);

} // namespace IdleWork
