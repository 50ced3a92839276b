#pragma once

#include "ui/editing/CategoryList.h"
#include "ui/framework/Form.h"

class BoundRecordView;
class DetailPanel;
class QLabel;
class QLineEdit;
class QPushButton;

// The add-instruction window: works directly on the table Main, with the file
// kept exclusive while it is loaded. The user appends an empty record and fills
// it in, corrects any record in place, or deletes the current one; the view
// writes the boxes back whenever it leaves a record and when the window closes.
class frmAddCmd : public Form
{
    Q_OBJECT
public:
    frmAddCmd();

    BoundRecordView *Data1() const { return m_data; }
    // Detail box i, bound to field MainFields::kNames[i]; boxes 3 and 7 are multi-line.
    QWidget *txtOperator(int index) const { return m_txtOperator[index]; }
    // The category field, box 1.
    QLineEdit *categoryField() const;
    QPushButton *Command1(int index) const { return m_command[index]; }
    // The category code list stands beside this window, whichever window opens
    // it: a reference to the window loads it, hidden.
    static CategoryListOwner categoryListOwner();

    // Shows the window for the user to add and change records in. Where its
    // records cannot be read or the file takes no writes, the user is told at
    // once, and a window that was not on the screen goes again.
    void showForEditing();

protected:
    void loadSteps() override;
    void activationSteps() override;
    bool queryUnload() override;

private:
    void createBoxesAndLabels();
    void createButtons();
    void createRecordView();
    void setFocusOrder();
    void connectHandlers();

    void showRecordCount();
    void add();
    void deleteRecord();
    void returnToMain();

    BoundRecordView *m_data = nullptr;
    QWidget *m_txtOperator[8] = {};
    DetailPanel *m_details = nullptr;
    QPushButton *m_command[3] = {};
};
