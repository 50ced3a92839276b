#pragma once

// Settings every run of the program needs before its first window: the fonts
// the windows ask for by name, the default user-interface font, and who decides
// when the program ends.
namespace Application {
// Before the QApplication exists: how the windows follow the screen's scale.
void prepare();
void setUp();
} // namespace Application
