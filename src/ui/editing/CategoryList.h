#pragma once

class Form;
class QLineEdit;

// The category code list that serves the category field of both editing windows.

// The window the list window stands beside and hands a chosen line to, with
// its category field: the add-instruction window, also when the results window
// opens the list.
struct CategoryListOwner
{
    Form *window;
    QLineEdit *field;
};
// Gives the owner, loading it hidden when it is not loaded.
using CategoryListOwnerLookup = CategoryListOwner (*)();

// Opens the list window beside the owner and fills it with every CommandType
// record as "Code | name", in the order the table yields them.
// Callers call it only while the list window is not loaded; it takes the
// activation, so the caller hands it back to its own window afterwards.
void FillCategoryList(CategoryListOwnerLookup owner);

// Replaces a category code typed into field (blanks around it allowed) by its
// category name. Any other text stays as it is, without a message. Loads the
// list window hidden beside the owner when it is not loaded, as its view does
// the lookup.
void ResolveCategoryCode(QLineEdit *field, CategoryListOwnerLookup owner);
