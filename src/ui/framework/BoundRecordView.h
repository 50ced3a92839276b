#pragma once

#include "data/engine/RecordSet.h"
#include "data/engine/RecordSetModel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

// The bound record view of a window (Data1): a record set with one current
// record, the text boxes bound to its fields, and, when shown, a navigation bar
// with buttons to the first, previous, next and last record and a caption.
//
// A text changed in a bound box is written back before another record becomes
// current, before the records are read anew, and before the window unloads
// (canLeaveRecord()). A write the database refuses is reported to the user; the
// view then stays on that record and every typed text stays in its box.
class BoundRecordView : public QWidget
{
    Q_OBJECT
public:
    explicit BoundRecordView(QWidget *parent = nullptr);

    RecordSet &records() { return m_set; }
    const RecordSet &records() const { return m_set; }
    // A read-only table over the view's records, for a grid to show; the view
    // owns it, so that it lives as long as the records it reads.
    RecordSetModel *createTableModel(const QList<RecordSetModel::Column> &columns);

    void setDatabasePath(const QString &path) { m_set.setDatabasePath(path); }
    void setRecordSource(const QString &source) { m_set.setRecordSource(source); }
    void setKind(RecordSet::Kind kind) { m_set.setKind(kind); }
    void setExclusive(bool exclusive) { m_set.setExclusive(exclusive); }
    // Names shown to the user for fields, in messages about refused writes.
    void setDisplayNames(const QHash<QString, QString> &names) { m_displayNames = names; }

    // The window the user is working in when this view fails, where it is not
    // the view's own (a list standing beside the window it serves).
    void setReportTo(QWidget *window) { m_reportTo = window; }

    void setNavigationBarVisible(bool visible);
    void setCaption(const QString &caption);
    QString caption() const;

    // Binds a QLineEdit or QPlainTextEdit to a field.
    void bind(QWidget *box, const QString &field);
    // A locked box shows its field but takes no typing; boxes also take no
    // typing while there is no current record or the file is write-protected,
    // so nothing typed can be lost (the latter is said once, at the first key).
    void setLocked(QWidget *box, bool locked);
    bool isLocked(QWidget *box) const;

    // The view opens its source by itself when its window is first shown, and
    // tries again at the next show or operation while it has never been read;
    // a refresh before then makes the opening unnecessary. A file that could not
    // be opened is not tried again within the same user action, so one failure
    // costs one wait and one message.
    bool ensureOpen();
    bool owesOpen() const { return m_owesOpen; }

    // Asked before the user begins to change records (an edit mode, a window
    // for editing): the view is open and its file takes writes. When not, the
    // user is told why at once, and false is returned.
    bool canEdit();

    // Each returns false, after noting for the user why, when it could not be
    // done; the view then stays as it was. The window that owns the view shows
    // the note once the user's action has been handled.
    bool refresh();
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    bool moveTo(int row);
    bool addNew();
    bool deleteCurrent();
    bool findFirst(const QString &criteria);
    // Writes the bound boxes' changes to the current record.
    bool writeBack();
    // Asked before the window unloads: writes back; false keeps the window open.
    bool canLeaveRecord() { return writeBack(); }

    int recordCount() const { return m_set.recordCount(); }
    bool isEOF() const { return m_set.isEOF(); }
    QString field(int position) const { return m_set.currentText(position); }
    bool hasPendingEdits() const;
    // The box's text differs from what the view put into it.
    bool isEdited(const QWidget *box) const;

signals:
    void repositioned();
    // Emitted before the bound boxes are written back, while the edits can
    // still be completed (a category code turned into its name).
    void aboutToWriteBack();

private:
    struct Binding
    {
        QWidget *box;
        QString field;
        int column; // the field's place in the records as last read; -1 if absent
        bool locked = false;
        QString shown; // the text the box was given, to tell an edit apart
    };
    void fillBoxes();
    void updateReadOnly(Binding &b);
    bool fail(const QString &message);
    // For a read the user did not ask for in so many words: a failure already
    // told since the view last read its records is not told again.
    bool failUnlessTold(const QString &message, bool implicit);
    bool read(bool implicit);
    // Opens the view if it owes its read, writes the record back, then moves.
    bool step(void (RecordSet::*move)());
    void warnIfWriteProtected(const Binding &b, QEvent *event);
    // The reason the file refuses writes, with why the user has no copy of
    // their own where one was to stand in for it.
    QString writeRefusal(const QString &why) const;
    Binding *bindingOf(const QWidget *box);
    const Binding *bindingOf(const QWidget *box) const;

    RecordSet m_set;
    QList<Binding> m_bindings;
    QHash<QString, QString> m_displayNames;
    bool m_toldWriteProtected = false;
    bool m_owesOpen = true;
    QString m_toldFailure;
    QPointer<QWidget> m_reportTo;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QLabel *m_caption = nullptr;
};
