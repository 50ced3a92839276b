#pragma once

class QLineEdit;

// The category code list that serves the category field of both editing windows.

// Opens the list window beside the add-instruction window and fills it with
// every CommandType record as "Code | name", in the order the table yields them.
// Callers call it only while the list window is not loaded; it takes the
// activation, so the caller hands it back to its own window afterwards.
void FillCategoryList();

// Replaces a category code typed into field (blanks around it allowed) by its
// category name. Any other text stays as it is, without a message. Loads the
// list window hidden when it is not loaded, as its view does the lookup.
void ResolveCategoryCode(QLineEdit *field);
