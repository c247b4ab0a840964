/*
 * Shows the prefetched studies in a table above the editable session properties and passes each
 * action on to m_controller. Field values travel as typed text through ControlValues to the
 * controller, whose verdict Passed shows to the user, and come back through PutValues. RefreshList
 * rebuilds the table from the controller, on request, after a removal and by a timer that runs
 * only while the window is shown. A removal reports back through a queued call, so the widgets are
 * touched only on the window's own thread.
 */
#include "ui/status/PreFetchInterface.h"

#include "ui/UiResources.h"
#include "ui/status/AboutDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// With autoDefault off, a focused button does not claim Enter for itself; the key goes to the
// default button, OK.
QPushButton* AddButton(QWidget* parent, const char* text, const char* name)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The validator lets through digits only, but also an empty field and numbers of any length, so
// the range check stays with the controller. The width fits about six digits; longer input
// scrolls.
QLineEdit* AddDigitsEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    return edit;
}

} // namespace

PreFetchInterface::PreFetchInterface(CTarnViewerLocalSettings& settings, std::function<void()> quit, QWidget* parent)
    : QDialog(parent),
      m_controller(settings),
      m_quit(std::move(quit))
{
    setObjectName(QStringLiteral("statusDialog"));
    setWindowTitle(QStringLiteral("TarnPreFetchListener"));
    setWindowIcon(ServiceIcon());
    setModal(false);
    // The controls must exist before PutValues writes into the fields and RefreshList into the
    // table.
    BuildControls();
    PutValues(m_controller.Values());

    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    m_refreshTimer->setInterval(kRefreshIntervalMs);
    // The timer is only set up here; showEvent starts it.
    connect(m_refreshTimer, &QTimer::timeout, this, &PreFetchInterface::RefreshList);
    RefreshList();
}

PreFetchInterface::~PreFetchInterface() = default;

void PreFetchInterface::BuildControls()
{
    auto* title = new QLabel(QStringLiteral("Studies in PreFetched Database"), this);

    m_list = new QTableWidget(0, static_cast<int>(kStudyListColumns.size()), this);
    m_list->setObjectName(QStringLiteral("studyList"));
    QStringList headers;
    for (const StudyListColumn& column : kStudyListColumns)
        headers << QString::fromLatin1(column.title);
    m_list->setHorizontalHeaderLabels(headers);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_list->horizontalHeader()->setStretchLastSection(false);
    m_list->horizontalHeader()->setHighlightSections(false);
    FitColumnsToList();
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the fields and buttons; the arrow keys move between its rows.
    m_list->setTabKeyNavigation(false);
    // Watches the viewport and not the table, because the viewport also changes its width when the
    // scroll bar comes or goes.
    m_list->viewport()->installEventFilter(this);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->setSortingEnabled(false);
    // Both frame edges, a scroll bar and the columns' nominal widths add up to the least width at
    // which all columns can be seen in full.
    int listWidth = 2 * m_list->frameWidth() + m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const StudyListColumn& column : kStudyListColumns)
        listWidth += column.width;
    m_list->setMinimumWidth(listWidth);

    auto* group = new QGroupBox(QStringLiteral("Session Properties"), this);
    m_keepHours = AddDigitsEdit(group, "keepHours");
    m_onCallSeconds = AddDigitsEdit(group, "onCallSeconds");
    m_cacheUncompressed = new QCheckBox(QStringLiteral("Cache Uncompressed"), group);
    m_cacheUncompressed->setObjectName(QStringLiteral("cacheUncompressed"));
    m_cacheUncompressed->setLayoutDirection(Qt::RightToLeft); // the text stands left of the box
    QPushButton* reload = AddButton(group, "ReLoad", "reloadButton");
    QPushButton* save = AddButton(group, "Save", "saveButton");
    QPushButton* apply = AddButton(group, "Apply", "applyButton");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Delete Studies After"), group), 0, 0);
    fields->addWidget(m_keepHours, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Hours"), group), 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Check OnCall Every"), group), 1, 0);
    fields->addWidget(m_onCallSeconds, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Seconds"), group), 1, 2);
    // AlignAbsolute is needed because the check box is laid out right to left: plain AlignLeft
    // would be mirrored and push it to the right of its cells.
    fields->addWidget(m_cacheUncompressed, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignAbsolute);
    fields->addWidget(new QLabel(QStringLiteral("(Affects only newly downloaded images)"), group), 2, 2, 1, 2);
    // The empty space goes to column 3, which keeps the fields and their units together at the
    // left. The note above spans columns 2 and 3 so that it does not widen the unit column.
    fields->setColumnStretch(3, 1);
    auto* groupButtons = new QHBoxLayout;
    groupButtons->addWidget(reload);
    groupButtons->addStretch(1);
    groupButtons->addWidget(save);
    groupButtons->addStretch(1);
    groupButtons->addWidget(apply);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(fields);
    groupLayout->addSpacing(4);
    groupLayout->addLayout(groupButtons);

    QPushButton* ok = AddButton(this, "OK", "okButton");
    ok->setDefault(true);
    QPushButton* refresh = AddButton(this, "Refresh", "refreshButton");
    m_removeButton = AddButton(this, "Remove", "removeButton");

    // The properties and OK/Refresh sit under the list's left half, Remove under its right edge.
    auto* lower = new QGridLayout;
    lower->addWidget(group, 0, 0);
    auto* okRow = new QHBoxLayout;
    okRow->addWidget(ok);
    okRow->addStretch(1);
    okRow->addWidget(refresh);
    lower->addLayout(okRow, 1, 0);
    lower->setColumnStretch(1, 1);
    lower->addWidget(m_removeButton, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_list, 1);
    layout->addLayout(lower);

    connect(ok, &QPushButton::clicked, this, &PreFetchInterface::accept);
    connect(refresh, &QPushButton::clicked, this, &PreFetchInterface::OnRefresh);
    connect(m_removeButton, &QPushButton::clicked, this, &PreFetchInterface::OnRemove);
    connect(reload, &QPushButton::clicked, this, &PreFetchInterface::OnReload);
    connect(save, &QPushButton::clicked, this, &PreFetchInterface::OnSave);
    connect(apply, &QPushButton::clicked, this, &PreFetchInterface::OnApply);

    // Opens at 720 by 480 or larger if the controls ask for more.
    resize(sizeHint().expandedTo(QSize(720, 480)));
}

// Only looks on: the event is passed along, so the viewport still handles its own resize.
bool PreFetchInterface::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize)
        FitColumnsToList();
    return QDialog::eventFilter(watched, event);
}

void PreFetchInterface::FitColumnsToList()
{
    // The array has five entries, one for each column, so a change in the number of columns has to
    // be made here too.
    const std::array<int, 5> widths = StudyListColumnWidths(m_list->viewport()->width());
    for (std::size_t i = 0; i < widths.size(); ++i)
        m_list->setColumnWidth(static_cast<int>(i), widths[i]);
}

// show does nothing for a window that is already visible, so the other two calls bring it to the
// front.
void PreFetchInterface::ShowInterface()
{
    show();
    raise();
    activateWindow();
}

void PreFetchInterface::ShowAbout()
{
    // A hidden status window is not used as the parent, so the box can stand alone. exec returns
    // only once the box is closed, which lets it live on the stack.
    CAboutDlg about(isVisible() ? this : nullptr);
    about.exec();
}

// Asks the program to end through the function given to the constructor; the window itself is not
// closed here.
void PreFetchInterface::Close()
{
    if (m_quit)
        m_quit();
}

void PreFetchInterface::RefreshList()
{
    // The selection is noted as study UIDs and not as row numbers, because studies may have been
    // added, removed or moved in the fresh list.
    QSet<QString> selected;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        selected.insert(index.data(Qt::UserRole).toString());

    const std::vector<StudyListRow> rows = m_controller.ListStudies();
    // Cleared before the rows change, as the old selection would otherwise stay on row numbers
    // that may now show other studies.
    m_list->clearSelection();
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto cells = StudyListCells(rows[r]);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(cells[c]));
            item->setTextAlignment(Qt::AlignCenter);
            // Each cell carries its row's UID, so the index of any column leads back to the study.
            // setItem deletes the item it replaces.
            item->setData(Qt::UserRole, QString::fromStdString(rows[r].studyUid));
            m_list->setItem(r, c, item);
        }
        // Rows without a UID are not matched, since an empty text could not tell one from another.
        if (!rows[r].studyUid.empty() && selected.contains(QString::fromStdString(rows[r].studyUid)))
            m_list->selectRow(r);
    }
}

void PreFetchInterface::OnRefresh()
{
    RefreshList();
}

// Collects the UIDs of the selected rows from top to bottom; the sort is needed because
// selectedRows promises no order. Rows without a UID are skipped.
void PreFetchInterface::OnRemove()
{
    QModelIndexList selected = m_list->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> uids;
    for (const QModelIndex& index : selected) {
        const QString uid = index.data(Qt::UserRole).toString();
        if (!uid.isEmpty())
            uids.push_back(uid.toStdString());
    }
    // The removal waits for the database lock and deletes folders: it runs beside the window, which
    // refreshes the list when it has finished.
    const bool started = m_controller.StartRemove(std::move(uids), [this] {
        // Queued, so OnRemoveFinished runs in the window's thread and only after this method has
        // returned. Even a removal that ends at once therefore cannot enable the button before the
        // line below disables it.
        QMetaObject::invokeMethod(
            this, [this] { OnRemoveFinished(); }, Qt::QueuedConnection);
    });
    // Disabled only when a removal really began, because only then does OnRemoveFinished come to
    // enable it again.
    if (started)
        m_removeButton->setEnabled(false);
}

void PreFetchInterface::OnRemoveFinished()
{
    m_removeButton->setEnabled(true);
    RefreshList();
}

// On refusal Passed shows the message and selects the field; there is nothing more to do here, so
// its result is not used.
void PreFetchInterface::OnApply()
{
    Passed(m_controller.Apply(ControlValues()));
}

void PreFetchInterface::OnSave()
{
    // Filled in by Save and read only when the values were refused; a failed write has its own
    // message, and success stays silent.
    SessionCheck check;
    const SaveOutcome outcome = m_controller.Save(ControlValues(), &check);
    if (outcome == SaveOutcome::Refused)
        Passed(check);
    else if (outcome == SaveOutcome::WriteFailed)
        QMessageBox::critical(this, QString::fromLatin1(CStatusController::kSaveFailedCaption),
                              QString::fromLatin1(CStatusController::kSaveFailedText));
}

// Whatever was typed but not stored is overwritten by the controller's values.
void PreFetchInterface::OnReload()
{
    m_controller.Reload();
    PutValues(m_controller.Values());
}

void PreFetchInterface::accept()
{
    // OK keeps what was typed for the next time the window opens, but applies nothing.
    if (Passed(m_controller.Store(ControlValues())))
        QDialog::accept();
}

void PreFetchInterface::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each time the window opens it shows the current list and keeps it current while it is open.
    RefreshList();
    // Starting a timer that already runs just begins its interval anew, so repeated show events do
    // no harm.
    m_refreshTimer->start();
}

// Covers each way of hiding the window, OK included, so that no study list is fetched while nobody
// can see it.
void PreFetchInterface::hideEvent(QHideEvent* event)
{
    m_refreshTimer->stop();
    QDialog::hideEvent(event);
}

// Hands over the raw text, even when empty; turning it into numbers is left to the controller.
SessionPropertiesInput PreFetchInterface::ControlValues() const
{
    return {m_keepHours->text().toStdString(), m_onCallSeconds->text().toStdString(), m_cacheUncompressed->isChecked()};
}

void PreFetchInterface::PutValues(const SessionProperties& values)
{
    m_keepHours->setText(QString::number(values.keepHours));
    m_onCallSeconds->setText(QString::number(values.onCallSeconds));
    m_cacheUncompressed->setChecked(values.cacheUncompressed);
}

// Returns true without a message when the check passed. Otherwise it waits for the user to dismiss
// the warning and only then sets the focus, with the whole text selected so that typing replaces
// it.
bool PreFetchInterface::Passed(const SessionCheck& check)
{
    if (check.ok)
        return true;
    QMessageBox::warning(this, QString::fromLatin1(CStatusController::kRangeMessageCaption),
                         QString::fromStdString(check.message));
    // Any field other than OnCallSeconds leads to the hours field.
    QLineEdit* field = check.field == SessionField::OnCallSeconds ? m_onCallSeconds : m_keepHours;
    field->setFocus();
    field->selectAll();
    return false;
}
