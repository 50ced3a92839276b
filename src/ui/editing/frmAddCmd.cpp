#include "ui/editing/frmAddCmd.h"

#include "data/instructions/MainFields.h"
#include "ui/editing/DetailPanel.h"
#include "ui/framework/BoundRecordView.h"
#include "ui/framework/Controls.h"
#include "ui/framework/Forms.h"
#include "ui/framework/mdlMain.h"

#include <QLineEdit>
#include <QPushButton>

VELTRANE_FORM_ACCESSOR(frmAddCmd)

namespace {

const QColor kBlue(0, 0, 255);

// Box i shows field MainFields::kNames[i]; boxes 3 and 7 are multi-line.
const DetailPanel::Layout kDetails = {
    {{1230, 150, 4875, 345, false, kBlue, false},
     {7200, 150, 1155, 345, false, kBlue, false},
     {1230, 678, 7125, 345, false, kBlue, false},
     {1230, 1206, 7125, 1035, true, kBlue, false},
     {1230, 2424, 7125, 345, false, kBlue, false},
     {1230, 2952, 2955, 345, false, kBlue, false},
     {5400, 2952, 2955, 345, false, kBlue, false},
     {1230, 3480, 7125, 1035, true, kBlue, false}},
    // In the order of the boxes they stand before: the label numbers do not follow the boxes.
    {{0, "指令格式：", 240, 232},
     {7, "所属类别：", 6270, 232},
     {1, "指令名称：", 240, 760},
     {2, "指令功能：", 240, 1206},
     {3, "操作内容：", 240, 2506},
     {4, "字节数：", 420, 3034},
     {5, "周期数：", 4590, 3034},
     {6, "使用说明：", 240, 3480}},
    false,
};

struct ButtonLayout
{
    const char *caption;
    int left;
};

const ButtonLayout kButtons[3] = {{"增  加(&A)", 3960}, {"删  除(&D)", 5520}, {"返  回(&R)", 7080}};

} // namespace

frmAddCmd::frmAddCmd()
    : Form("frmAddCmd", Frame::FixedTool, 8460, 5220, QStringLiteral("新增指令窗口(ESC可直接返回)"))
{
    createRecordView();
    createBoxesAndLabels();
    createButtons();
    setFocusOrder();
    connectHandlers();
}

void frmAddCmd::createBoxesAndLabels()
{
    m_details = new DetailPanel(this, m_data, kDetails, DetailPanel::ListUse::Usable,
                                &frmAddCmd::categoryListOwner);
    for (int i = 0; i < 8; ++i)
        m_txtOperator[i] = m_details->box(i);
}

CategoryListOwner frmAddCmd::categoryListOwner()
{
    frmAddCmd *add = Forms::frmAddCmd();
    return {add, add->categoryField()};
}

void frmAddCmd::createButtons()
{
    for (int i = 0; i < 3; ++i) {
        m_command[i] = Controls::button(this, Controls::indexed("Command1", i),
                                        QString::fromUtf8(kButtons[i].caption), kButtons[i].left,
                                        4680, 1305, 405);
        // Enter on a focused button presses it, as space does; the window itself
        // has no default button, so Enter in a box never presses one.
        m_command[i]->setAutoDefault(true);
    }
    Controls::setCancelButton(this, m_command[2]);
    m_details->setAfterLast(m_command[0]);
}

void frmAddCmd::createRecordView()
{
    m_data = new BoundRecordView(this);
    m_data->setRecordSource(QStringLiteral("Main"));
    m_data->setKind(RecordSet::TableType);
    m_data->setExclusive(true);
    m_data->setDisplayNames(MainFields::displayNames());
    m_data->setNavigationBarVisible(true);
    Controls::place(m_data, 60, 4680, 3795, 405);
}

void frmAddCmd::setFocusOrder()
{
    QWidget *order[11];
    for (int i = 0; i < 8; ++i)
        order[i] = m_txtOperator[i];
    for (int i = 0; i < 3; ++i)
        order[8 + i] = m_command[i];
    for (int i = 0; i + 1 < 11; ++i)
        setTabOrder(order[i], order[i + 1]);
    m_txtOperator[0]->setFocus();
}

void frmAddCmd::connectHandlers()
{
    connect(m_data, &BoundRecordView::repositioned, this, &frmAddCmd::showRecordCount);
    connect(m_command[0], &QPushButton::clicked, this, &frmAddCmd::add);
    connect(m_command[1], &QPushButton::clicked, this, &frmAddCmd::deleteRecord);
    connect(m_command[2], &QPushButton::clicked, this, &frmAddCmd::returnToMain);
}

QLineEdit *frmAddCmd::categoryField() const
{
    return m_details->categoryField();
}

void frmAddCmd::showForEditing()
{
    if (!isVisible() && !m_data->canEdit()) {
        unload();
        return;
    }
    showForm();
}

void frmAddCmd::loadSteps()
{
    MakeTopmost(this);
    PlaceBesideMain(this);
    // The view opens Main, and takes its exclusive hold, when the window is
    // shown: loaded and hidden, the window holds nothing.
    m_data->setDatabasePath(DatabasePath());
}

void frmAddCmd::activationSteps()
{
    categoryField()->setToolTip(categoryField()->text());
}

bool frmAddCmd::queryUnload()
{
    return m_data->canLeaveRecord();
}

void frmAddCmd::showRecordCount()
{
    m_data->setCaption(QStringLiteral("共 %1条记录").arg(m_data->recordCount()));
}

void frmAddCmd::add()
{
    // A record whose edits cannot be written stays current, and nothing is added.
    if (!m_data->addNew())
        return;
    m_data->moveLast();
    m_txtOperator[0]->setFocus();
}

void frmAddCmd::deleteRecord()
{
    if (!m_data->deleteCurrent())
        return;
    m_data->refresh();
}

void frmAddCmd::returnToMain()
{
    // A record that cannot be written back keeps the window open, and the user
    // stays with it rather than being taken to the main window.
    if (!unload())
        return;
    if (Form *main = Forms::mainWindow())
        main->showForm();
}
