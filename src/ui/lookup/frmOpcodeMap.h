#pragma once

#include "data/instructions/OpcodeMap.h"
#include "ui/framework/Form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The opcode map: the 256 opcodes in 16 rows (high nibble) by 16 columns (low
// nibble), each cell the form its opcode encodes, coloured by the record's
// category; a box that decodes typed hex into instructions; and the records
// whose machine-code lines could not be placed. A cell, a decoded line or a
// named record opens that record in the results window. The map is read from
// the records when the window is opened.
class frmOpcodeMap : public Form
{
    Q_OBJECT
public:
    frmOpcodeMap();

    // Runs a query text into the results window and shows it.
    using RecordsOpener = void (*)(const QString &sql);
    // F2 in the window opens the map, or brings the open one to the front;
    // the records it names then open through openRecords.
    static void openOnF2(QWidget *window, RecordsOpener openRecords);
    // Reads the map and shows it; the open window only comes to the front.
    // A database that cannot be read is reported about `from` instead.
    static void open(QWidget *from, RecordsOpener openRecords);

    // Shows the cells and the records named by this map.
    void setMap(const OpcodeMap &map);

    QTableWidget *tblOpcodes() const { return m_cells; }
    QLineEdit *txtHex() const { return m_hex; }
    QLabel *lblHexNote() const { return m_hexNote; }
    QListWidget *lstDecoded() const { return m_decoded; }
    QLabel *lblSummary() const { return m_summary; }
    QListWidget *lstProblems() const { return m_problems; }
    QPushButton *Command1() const { return m_command; }

protected:
    void loadSteps() override;
    void showEvent(QShowEvent *event) override;

private:
    void createCells();
    QWidget *createLegend();
    QWidget *createDecoder();
    QWidget *createNotes();
    void fitToScreen();
    QTableWidgetItem *cellItem(int opcode) const;
    void decode();
    void openRecord(int source);
    void openItem(QListWidgetItem *item);

    OpcodeMap m_map;
    RecordsOpener m_openRecords = nullptr;
    bool m_hasMap = false; // a map has been given
    QLabel *m_hint = nullptr;
    QTableWidget *m_cells = nullptr;
    QLineEdit *m_hex = nullptr;
    QLabel *m_hexNote = nullptr;
    QListWidget *m_decoded = nullptr;
    QLabel *m_summary = nullptr;
    QListWidget *m_problems = nullptr;
    QPushButton *m_command = nullptr;
};
