#pragma once

#include "ui/framework/Form.h"

#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The main window: thirteen one-shot filter buttons in three frames, a keyword
// and a name search, and the buttons to add, exit and browse all.
class frmMain : public Form
{
    Q_OBJECT
public:
    frmMain();

    QLineEdit *txtOperator(int index) const { return m_txtOperator[index]; }
    QPushButton *Command1(int index) const { return m_command[index]; }
    QRadioButton *optCmdType(int index) const { return m_optCmdType[index]; }
    QRadioButton *optByte(int index) const { return m_optByte[index]; }
    QRadioButton *optCycle(int index) const { return m_optCycle[index]; }
    QLabel *Label1(int index) const { return m_label1[index]; }

    // Every option button back to plain black, without underline or italics.
    void ResetOptionHighlight();

    // Names the main window, loaded when first needed, as the one the other
    // windows are placed beside and return to; the program's start calls it.
    static void setAsMainWindow();

protected:
    void loadSteps() override;

private:
    void createTitle();
    void createButtonsAndSearch();
    void createFilters();
    void setFocusOrder();
    QGroupBox *createFrame(const char *name, const QString &caption, int left, int top, int width,
                           int height);
    QRadioButton *createOption(QGroupBox *frame, const char *array, int index,
                               const QString &caption, int left, int top, int width, int height);
    void runFilter(QRadioButton *option, const QString &sql);
    void highlight(QRadioButton *option);
    void searchOnEnter(int box);

    QLabel *m_label1[2] = {};
    QLabel *m_lblOperator[2] = {};
    QLineEdit *m_txtOperator[2] = {};
    QPushButton *m_command[3] = {};
    QGroupBox *m_fra[3] = {};
    QRadioButton *m_optCmdType[6] = {};
    QRadioButton *m_optByte[3] = {};
    QRadioButton *m_optCycle[4] = {};
};
