#pragma once

#include <QString>

class QAbstractButton;
class QTableView;
class frmSeek;

// The results window's caption for a count, spelt out here so that a test
// holds the window to the text a user reads rather than to its own.
QString countCaption(int count);

// The results window if it is loaded, else null.
frmSeek *seekIfLoaded();

// Clicks a button of the main window, as the user runs a filter or browses
// all, and returns the results window once it is the active window; null when
// the click brought up no active results window.
frmSeek *resultsAfterClick(QAbstractButton *button);

// Clicks a cell of a grid, as the user picks a record.
void clickCell(QTableView *grid, int row, int column = 0);
