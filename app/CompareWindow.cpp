/*
 * Compares two saves in a worker thread and lists the differences in a table that can be filtered.
 * compare() empties the list, starts the thread and returns; the thread builds an Outcome without
 * touching a widget and posts it to finish(), which fills the model in the window's own thread. A
 * generation number ties each result to its request, so one overtaken by a later request is
 * dropped. A proxy between model and view does the filtering, and showTotals() counts the rows of
 * both. The thread list, the running count and the busy cursor change together, and the destructor
 * settles whatever is left of them.
 */
#include "CompareWindow.h"

#include "ChangeModel.h"
#include "ChangeNames.h"
#include "MessageText.h"
#include "QuarloError.h"
#include "SaveComparison.h"
#include "SaveDocument.h"
#include "Utility.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace quarlo {

// Plain data passed from the worker thread to finish(). When error is not empty the other members
// are ignored; no rows and no error means that the saves are equal.
struct CompareWindow::Outcome {
    std::vector<ChangeRow> rows;
    QStringList damage;
    QString error;
};

namespace {

// A message that names the file it is about, as the user chose it.
QString aboutFile(const QString& path, const QString& message)
{
    // The path is put in front only when the message lacks the bare file name: for saves/a.dat, a
    // text that mentions a.dat is returned as it is. So is any text for an empty path, since every
    // string contains the empty one.
    const QString text = message.trimmed();
    if (text.contains(QFileInfo(path).fileName()))
        return text;
    return QStringLiteral("\"%1\": %2").arg(path, text);
}

QString damageNote(const SaveDocument& doc)
{
    return messageText(doc.damageMessage()).trimmed() + QLatin1Char(' ') + CompareWindow::tr("Only its whole dumps were compared.");
}

// Runs in the worker thread, so failures come back as text instead of being shown here. The other
// file is opened first; if that fails, the image is not read at all.
CompareWindow::Outcome runComparison(ImageBytes image, const QString& openName, const QString& otherPath, const Settings& names)
{
    CompareWindow::Outcome out;
    try {
        SaveDocument other;
        if (const Status opened = other.open(toStd(otherPath)); !opened) {
            out.error = aboutFile(otherPath, messageText(opened.error()));
            return out;
        }
        SaveDocument open;
        if (const Status opened = open.openBytes(std::move(image), toStd(openName)); !opened) {
            out.error = aboutFile(openName, messageText(opened.error()));
            return out;
        }
        // The open save is the old side and the other file the new one, so a change without a
        // before exists only in the other file and is marked as added.
        const std::vector<ValueChange> changes = compareSaves(open, other);
        out.rows.reserve(changes.size());
        for (const ValueChange& c : changes) {
            ChangeRow row;
            row.path = fromStd(c.path);
            row.name = fromStd(changeName(c, names));
            row.added = !c.before;
            row.removed = !c.after;
            if (c.before)
                row.before = fromStd(changeValueText(*c.before));
            if (c.after)
                row.after = fromStd(changeValueText(*c.after));
            out.rows.push_back(std::move(row));
        }
        for (const SaveDocument* doc : {&open, &other}) {
            if (doc->damage())
                out.damage << damageNote(*doc);
        }
    } catch (const std::exception& e) {
        // The exception may come after some rows were built; they are dropped, so that an error
        // never arrives with half a list. Letting it leave the thread's function would end the
        // program.
        out.rows.clear();
        out.error = aboutFile(otherPath, messageText(errorOf(e)));
    }
    return out;
}

} // namespace

CompareWindow::CompareWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(tr("Differences"));
    resize(760, 440);

    filesLabel_ = new QLabel(this);
    filesLabel_->setObjectName(QStringLiteral("CompareFiles"));
    filesLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    filesLabel_->setWordWrap(true);

    auto* filterLabel = new QLabel(tr("&Filter:"), this);
    filterEdit_ = new QLineEdit(this);
    filterEdit_->setObjectName(QStringLiteral("CompareFilter"));
    filterEdit_->setPlaceholderText(tr("Text in any column"));
    filterEdit_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filterEdit_);

    model_ = new ChangeModel(this);
    filter_ = new QSortFilterProxyModel(this);
    filter_->setSourceModel(model_);
    // With key column -1 a row passes when any of its columns holds the text.
    filter_->setFilterKeyColumn(-1);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("CompareList"));
    view_->setModel(filter_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideMiddle);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setColumnWidth(ChangeModel::PathColumn, 290);
    view_->setColumnWidth(ChangeModel::NameColumn, 150);
    view_->setColumnWidth(ChangeModel::OldColumn, 140);
    view_->setToolTip(tr("Double-click a row, or press Enter, to show its value in the main window"));

    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(QStringLiteral("CompareSummary"));
    summaryLabel_->setWordWrap(true);
    summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filterEdit_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filesLabel_);
    layout->addLayout(filterRow);
    layout->addWidget(view_, 1);
    layout->addWidget(summaryLabel_);

    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::hide);
    connect(filterEdit_, &QLineEdit::textChanged, this, &CompareWindow::filterChanged);
    // The index belongs to the proxy, which passes PathRole on to the model, so the row need not
    // be mapped back first.
    connect(view_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit changeChosen(index.data(ChangeModel::PathRole).toString());
    });
}

CompareWindow::~CompareWindow()
{
    // a thread must not outlive the window its result goes to
    for (QThread* thread : threads_) {
        // Nothing interrupts a comparison, so this blocks until it is done. The finished handler
        // is queued to this same thread and cannot run meanwhile, which keeps threads_ unchanged
        // during the loop; results already posted are discarded with the window.
        thread->wait();
        delete thread;
    }
    // What running_ still counts are threads whose finished handler never ran. Each of them set
    // one override cursor, and each is taken off here.
    for (; running_ > 0; --running_)
        QApplication::restoreOverrideCursor();
}

void CompareWindow::compare(ImageBytes image, const QString& openName, bool asOnDisk, const QString& otherPath,
                            const Settings& settings)
{
    // The thread carries this number with it. If requests 1 and 2 are both running, generation_ is
    // 2, and the result of request 1 is dropped whether it arrives first or last.
    const unsigned generation = ++generation_;
    model_->setRows({});
    damageNotes_.clear();
    filesLabel_->setText((asOnDisk ? tr("Old: %1, as it was opened or last saved\nNew: %2")
                                   : tr("Old: %1, as open in the main window\nNew: %2"))
                             .arg(openName, otherPath));
    setWindowTitle(tr("Differences: %1 and %2").arg(QFileInfo(openName).fileName(), QFileInfo(otherPath).fileName()));
    summaryLabel_->setText(tr("Comparing..."));
    // Keeps filterChanged() from replacing the "Comparing..." text with totals of the emptied
    // list.
    comparing_ = true;

    // The inputs are captured by value, so the caller may go on changing its own while the thread
    // works.
    QThread* thread = QThread::create([this, generation, image = std::move(image), openName, otherPath, settings]() mutable {
        // The captures of the posted lambda are const; through the shared pointer it can still
        // move the outcome out rather than copy all the rows.
        auto outcome = std::make_shared<Outcome>(runComparison(std::move(image), openName, otherPath, settings));
        QMetaObject::invokeMethod(this, [this, generation, outcome] { finish(generation, std::move(*outcome)); },
                                  Qt::QueuedConnection);
    });
    threads_.push_back(thread);
    ++running_;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Having the window as receiver brings this handler into its thread, so threads_ and running_
    // need no lock. The call to finish() was posted earlier and starts first, so busy() is still
    // true at that point.
    connect(thread, &QThread::finished, this, [this, thread] {
        threads_.erase(std::remove(threads_.begin(), threads_.end(), thread), threads_.end());
        thread->deleteLater();
        --running_;
        QApplication::restoreOverrideCursor();
    });
    // Started only after the connection is made: a quick thread could otherwise finish unheard and
    // leave the busy cursor on.
    thread->start();
}

void CompareWindow::finish(unsigned generation, Outcome outcome)
{
    if (generation != generation_)
        return; // a later comparison replaced it
    comparing_ = false;
    if (!outcome.error.isEmpty()) {
        summaryLabel_->setText(tr("Nothing was compared."));
        emit comparisonFailed(outcome.error);
        return;
    }
    model_->setRows(std::move(outcome.rows));
    damageNotes_ = outcome.damage.join(QLatin1Char('\n'));
    showTotals();
    // The filter text stays from one comparison to the next and may hide all the new rows, leaving
    // none to make current.
    if (filter_->rowCount() > 0)
        view_->setCurrentIndex(filter_->index(0, 0));
    emit comparisonShown();
}

void CompareWindow::filterChanged()
{
    // Matched as a fixed string, so that brackets and dots in a path are taken literally and not
    // as a pattern.
    filter_->setFilterFixedString(filterEdit_->text());
    if (!comparing_)
        showTotals();
}

void CompareWindow::showTotals()
{
    // The wording starts from the unfiltered count and is replaced when the filter hides
    // something: 12 rows with 3 passing give "3 of 12 differences shown."
    const int all = model_->rowCount();
    const int shown = filter_->rowCount();
    const QLocale locale;
    QString text = all == 0   ? tr("The saves do not differ.")
                   : all == 1 ? tr("1 difference.")
                              : tr("%1 differences.").arg(locale.toString(all));
    if (shown != all)
        text = tr("%1 of %2 differences shown.").arg(locale.toString(shown), locale.toString(all));
    if (!damageNotes_.isEmpty())
        text += QLatin1Char('\n') + damageNotes_;
    summaryLabel_->setText(text);
}

} // namespace quarlo
