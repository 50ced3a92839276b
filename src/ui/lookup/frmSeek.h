#pragma once

#include "ui/framework/Form.h"

#include <QFont>

class BoundRecordView;
class DetailPanel;
class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;

// The results window: the records of the last query as a read-only grid and,
// one at a time, in eight detail boxes, with the record count in its caption.
// A double-click on the window's background switches the edit mode, in which
// the boxes take corrections. The user may enlarge the window beyond its
// layout; it opens at the size it was last closed at.
class frmSeek : public Form
{
    Q_OBJECT
public:
    frmSeek();

    BoundRecordView *Data1() const { return m_data; }
    DataGrid *DBGrid1() const { return m_grid; }
    QWidget *txtOperator(int index) const { return m_txtOperator[index]; }
    QPushButton *Command1() const { return m_command; }

    // The caption with the record count, as each activation sets it.
    static QString countCaption(int count);
    // RunQuery: runs a query text into the results window and shows it,
    // loading the window if needed.
    static void runQuery(const QString &sql);

    // The face of the grid and its header.
    static QFont gridFont();

    // In edit mode exactly while the format box is unlocked.
    bool isEditMode() const;

protected:
    void loadSteps() override;
    void activationSteps() override;
    bool queryUnload() override;
    void unloadSteps() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createDetailBoxes();
    void createGridAndButton();
    void setFocusOrder();
    void switchEditMode();
    void placeGrowingControls();
    void restoreSize();

    BoundRecordView *m_data;
    DataGrid *m_grid = nullptr;
    DetailPanel *m_details = nullptr;
    QWidget *m_txtOperator[8] = {};
    QPushButton *m_command = nullptr;
    QString strSavedCaption; // the caption when the edit mode was entered
};
