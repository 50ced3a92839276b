#include "ui/framework/BoundRecordView.h"

#include "ui/framework/Events.h"
#include "ui/framework/Messages.h"
#include "ui/framework/TextBox.h"
#include "ui/framework/mdlMain.h"

#include <QDir>
#include <QKeyEvent>

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

BoundRecordView::BoundRecordView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Data1"));
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeButton = [this, layout](Qt::ArrowType arrow, const QString &name, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(arrow);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        layout->addWidget(b);
        return b;
    };
    m_first = makeButton(Qt::NoArrow, QStringLiteral("first"), QStringLiteral("第一条记录"));
    m_previous =
        makeButton(Qt::LeftArrow, QStringLiteral("previous"), QStringLiteral("上一条记录"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::StyledPanel);
    m_caption->setFrameShadow(QFrame::Sunken);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Base);
    layout->addWidget(m_caption, 1);
    m_next = makeButton(Qt::RightArrow, QStringLiteral("next"), QStringLiteral("下一条记录"));
    m_last = makeButton(Qt::NoArrow, QStringLiteral("last"), QStringLiteral("最后一条记录"));
    connect(m_first, &QToolButton::clicked, this, &BoundRecordView::moveFirst);
    connect(m_previous, &QToolButton::clicked, this, [this] {
        // The bar's previous button stops at the first record instead of passing it.
        if (m_set.currentRow() > 0)
            movePrevious();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_set.currentRow() + 1 < m_set.recordCount())
            moveNext();
    });
    connect(m_last, &QToolButton::clicked, this, &BoundRecordView::moveLast);
    // Each box's field is found by name once per read of the records.
    connect(&m_set, &RecordSet::reset, this, [this] {
        for (Binding &b : m_bindings)
            b.column = m_set.fieldIndex(b.field);
    });
    connect(&m_set, &RecordSet::repositioned, this, [this] {
        fillBoxes();
        emit repositioned();
    });
    setVisible(false);
    if (parent)
        Events::on(parent->window(), QEvent::Show, [this](QEvent *) { ensureOpen(); });
}

RecordSetModel *BoundRecordView::createTableModel(const QList<RecordSetModel::Column> &columns)
{
    return new RecordSetModel(&m_set, columns, this);
}

void BoundRecordView::setNavigationBarVisible(bool visible)
{
    // The icons come from the icon theme, a lookup worth making only for a bar
    // that is shown.
    if (visible && m_first->icon().isNull()) {
        m_first->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
        m_last->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    }
    setVisible(visible);
}

void BoundRecordView::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

QString BoundRecordView::caption() const
{
    return m_caption->text();
}

BoundRecordView::Binding *BoundRecordView::bindingOf(const QWidget *box)
{
    return const_cast<Binding *>(std::as_const(*this).bindingOf(box));
}

const BoundRecordView::Binding *BoundRecordView::bindingOf(const QWidget *box) const
{
    for (const Binding &b : m_bindings)
        if (b.box == box)
            return &b;
    return nullptr;
}

void BoundRecordView::bind(QWidget *box, const QString &field)
{
    m_bindings.append({box, field, m_set.fieldIndex(field), false, QString()});
    updateReadOnly(m_bindings.last());
    Events::on(box, QEvent::KeyPress, [this, box](QEvent *e) {
        if (Binding *b = bindingOf(box))
            warnIfWriteProtected(*b, e);
    });
}

void BoundRecordView::warnIfWriteProtected(const Binding &b, QEvent *event)
{
    const auto *key = static_cast<QKeyEvent *>(event);
    if (m_toldWriteProtected || b.locked || !m_set.hasCurrent() || m_set.isWritable() ||
        !m_set.isUpdatable() || key->text().isEmpty() || !key->text().at(0).isPrint())
        return;
    m_toldWriteProtected = true;
    fail(writeRefusal(QStringLiteral("数据库文件“%1”是只读的，只能查看，不能修改。")
                          .arg(QDir::toNativeSeparators(m_set.databasePath()))));
}

QString BoundRecordView::writeRefusal(const QString &why) const
{
    const DatabaseLocation::Choice &location = databaseLocation();
    if (location.copyError.isEmpty() || m_set.databasePath() != location.path)
        return why;
    return why + QStringLiteral("\n\n本来要在“%1”为你建立一份可以修改的副本，但没有成功：%2")
                     .arg(QDir::toNativeSeparators(location.copyPath), location.copyError);
}

bool BoundRecordView::canEdit()
{
    if (!ensureOpen())
        return false;
    const QString why = m_set.whyNotEditable();
    if (why.isEmpty())
        return true;
    // Said now: the first key typed need not say it again.
    m_toldWriteProtected = true;
    return fail(writeRefusal(why));
}

void BoundRecordView::setLocked(QWidget *box, bool locked)
{
    if (Binding *b = bindingOf(box)) {
        b->locked = locked;
        updateReadOnly(*b);
    }
}

bool BoundRecordView::isLocked(QWidget *box) const
{
    const Binding *b = bindingOf(box);
    return b && b->locked;
}

void BoundRecordView::updateReadOnly(Binding &b)
{
    // A box whose field the source lacks has nowhere to keep what is typed.
    const bool readOnly = b.locked || !m_set.hasCurrent() || !m_set.isWritable() || b.column < 0;
    TextBox::setReadOnly(b.box, readOnly);
}

void BoundRecordView::fillBoxes()
{
    for (Binding &b : m_bindings) {
        TextBox::setText(b.box, b.column < 0 ? QString() : m_set.currentText(b.column));
        b.shown = TextBox::text(b.box);
        updateReadOnly(b);
    }
}

bool BoundRecordView::isEdited(const QWidget *box) const
{
    const Binding *b = bindingOf(box);
    return b && TextBox::text(box) != b->shown;
}

bool BoundRecordView::hasPendingEdits() const
{
    for (const Binding &b : m_bindings)
        if (TextBox::text(b.box) != b.shown)
            return true;
    return false;
}

bool BoundRecordView::fail(const QString &message)
{
    m_toldFailure = message;
    Messages::warn(m_reportTo ? m_reportTo.data() : window(), message);
    return false;
}

bool BoundRecordView::failUnlessTold(const QString &message, bool implicit)
{
    if (implicit && message == m_toldFailure)
        return false;
    return fail(message);
}

bool BoundRecordView::writeBack()
{
    emit aboutToWriteBack();
    std::vector<RecordSet::Change> changes;
    for (const Binding &b : m_bindings) {
        const QString text = TextBox::text(b.box);
        if (text != b.shown && b.column >= 0)
            changes.push_back({b.column, text});
    }
    if (changes.empty())
        return true;
    if (m_set.isCurrentGone()) {
        // The user was told at the first attempt that this record is gone and
        // that leaving it again gives the edits up; refusing for ever would
        // trap them on a record that no longer exists.
        for (Binding &b : m_bindings)
            b.shown = TextBox::text(b.box);
        return true;
    }
    if (!m_set.updateCurrent(changes, m_displayNames))
        return fail(m_set.errorMessage());
    // Written, but not read back: said, though the write has landed.
    if (!m_set.errorMessage().isEmpty())
        fail(m_set.errorMessage());
    // Show what was stored (a number as the database keeps it), and take it as the new base.
    for (Binding &b : m_bindings) {
        const QString stored = b.column < 0 ? QString() : m_set.currentText(b.column);
        if (TextBox::text(b.box) != stored && TextBox::text(b.box) != b.shown)
            TextBox::setText(b.box, stored);
        b.shown = TextBox::text(b.box);
    }
    return true;
}

namespace {
// The file that failed to be read, and in which user action.
QString g_unopenedPath;
int g_unopenedInAction = -1;
} // namespace

bool BoundRecordView::ensureOpen()
{
    if (!m_owesOpen)
        return true;
    if (g_unopenedInAction == Messages::currentAction() && g_unopenedPath == m_set.databasePath())
        return false; // already noted for this action
    return read(true);
}

bool BoundRecordView::refresh()
{
    return read(false);
}

bool BoundRecordView::read(bool implicit)
{
    if (!writeBack())
        return false;
    if (!m_set.refresh()) {
        // A view that has never shown its records still owes the read: the next
        // show, move, add or delete tries again (the file may be free by then).
        m_owesOpen = !m_set.isOpen();
        if (m_set.failedOnFile()) {
            g_unopenedPath = m_set.databasePath();
            g_unopenedInAction = Messages::currentAction();
        }
        return failUnlessTold(m_set.errorMessage(), implicit);
    }
    m_owesOpen = false;
    m_toldFailure.clear();
    // Boxes bound to fields the source does not have stay empty and take no
    // typing; the user hears of it once, as of any failure.
    QStringList missing;
    for (const Binding &b : std::as_const(m_bindings))
        if (b.column < 0 && !missing.contains(b.field))
            missing.append(b.field);
    if (!missing.isEmpty()) {
        failUnlessTold(QStringLiteral("数据库中缺少字段“%1”。对应的框只能留空，不能填写。")
                           .arg(missing.join(QStringLiteral("”、“"))),
                       implicit);
    }
    return true;
}

bool BoundRecordView::step(void (RecordSet::*move)())
{
    if (!ensureOpen() || !writeBack())
        return false;
    (m_set.*move)();
    return true;
}

bool BoundRecordView::moveFirst()
{
    return step(&RecordSet::moveFirst);
}

bool BoundRecordView::moveLast()
{
    return step(&RecordSet::moveLast);
}

bool BoundRecordView::moveNext()
{
    return step(&RecordSet::moveNext);
}

bool BoundRecordView::movePrevious()
{
    return step(&RecordSet::movePrevious);
}

bool BoundRecordView::moveTo(int row)
{
    if (!ensureOpen())
        return false;
    if (row == m_set.currentRow())
        return true;
    if (!writeBack())
        return false;
    m_set.moveTo(row);
    return true;
}

bool BoundRecordView::addNew()
{
    if (!ensureOpen() || !writeBack())
        return false;
    if (!m_set.addNew())
        return fail(m_set.errorMessage());
    // Added, but not read back: said, though the record is there.
    if (!m_set.errorMessage().isEmpty())
        fail(m_set.errorMessage());
    return true;
}

bool BoundRecordView::deleteCurrent()
{
    if (!ensureOpen())
        return false;
    if (!m_set.hasCurrent())
        return true;
    if (!writeBack())
        return false;
    if (!m_set.deleteCurrent()) {
        // A record another view deleted first is gone all the same: say so, and
        // let the caller read the records anew.
        const bool gone = m_set.isCurrentGone();
        fail(m_set.errorMessage());
        if (!gone)
            return false;
    }
    // The record is gone: its boxes have nothing left to write back.
    for (Binding &b : m_bindings)
        b.shown = TextBox::text(b.box);
    return true;
}

bool BoundRecordView::findFirst(const QString &criteria)
{
    if (!ensureOpen())
        return false;
    if (!writeBack())
        return false;
    if (m_set.findFirst(criteria))
        return true;
    if (!m_set.errorMessage().isEmpty())
        fail(m_set.errorMessage());
    return false;
}
