#pragma once

#include "data/OpcodeMap.h"
#include "ui/common/Form.h"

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

    // F2 in the window opens the map, or brings the open one to the front.
    static void openOnF2(QWidget *window);
    // Reads the map and shows it; the open window only comes to the front.
    // A database that cannot be read is reported about `from` instead.
    static void open(QWidget *from);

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
