/*
 * Builds a fixed-size burn dialog from positions in dialog units and links it both ways with the
 * logic behind it. The constructor sets the font and frames first and then makes the controls;
 * Place collects their areas in m_layout, and Arrange finally turns these into pixels. User
 * actions leave through Post, or through OnBrowse for the picker, into the event sink, and new
 * state comes back through Apply. While Apply runs, m_applying makes Post drop whatever the writes
 * set off. Nothing here closes the window: accept, reject and closeEvent post an event and leave
 * it open.
 */
#include "ui/burn/BurnDialogWindow.h"

#include "ui/UiResources.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

using burn::BurnDialogEvent;

namespace {

// The resource is laid out in dialog units of an 8-point font: a quarter of the average character width
// across, an eighth of the line height down. The font here is wider than the one the resource was drawn
// for, so a unit grows until every text fits into its control.
struct DialogUnits {
    double x;
    double y;
    // Each of the four numbers is rounded on its own: with x at 1.5, a left edge of 7 gives 10.5
    // and so 11, a width of 471 gives 706.5 and so 707.
    QRect Rect(const QRect& units) const
    {
        return QRect(qRound(units.x() * x), qRound(units.y() * y), qRound(units.width() * x),
                     qRound(units.height() * y));
    }
};

// Text from the dialog's logic is read as UTF-8, while the built-in captions go through
// fromLatin1.
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

CBurnDialogWindow::CBurnDialogWindow(EventSink sink, Browser browse, QWidget* parent)
    : QDialog(parent),
      m_sink(std::move(sink)),
      m_browse(std::move(browse))
{
    setObjectName(QStringLiteral("burnDialog"));
    setWindowTitle(QString::fromLatin1(burn::kDialogCaption));
    setWindowIcon(ServiceIcon());
    // Naming the flags one by one leaves out the maximize button, which has no use in a window
    // that Arrange gives a fixed size.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Set before any control is made: the children inherit this font, and Arrange derives its
    // units and the size hints from it.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    // The frames hold the controls drawn inside them, so that each control lies in exactly one frame.
    auto* frame = new QGroupBox(QString::fromLatin1(burn::kDialogCaption), this);
    frame->setObjectName(QStringLiteral("jobFrame"));
    m_layout.push_back({frame, QRect(7, 7, 471, 180)});
    auto* optionsFrame = new QGroupBox(QStringLiteral("Options"), frame);
    optionsFrame->setObjectName(QStringLiteral("optionsFrame"));
    // Counted from the outer frame, which is the parent: 13 - 7 = 6 across and 102 - 7 = 95 down.
    m_layout.push_back({optionsFrame, QRect(13 - 7, 102 - 7, 465, 80)});
    // These areas stay in the dialog's coordinates, unlike those in m_layout, because Place tests
    // unshifted positions against them. The list must be filled before the first Place, with the
    // options frame in front: a check box at (20, 113) lies in both areas, and the search stops at
    // the first hit.
    m_frames = {{optionsFrame, QRect(13, 102, 465, 80)}, {frame, QRect(7, 7, 471, 180)}};

    m_studies = new QTreeWidget(this);
    Place(m_studies, burn::kStudyList, 14, 23, 457, 79);
    m_studies->setRootIsDecorated(false);
    m_studies->setColumnCount(static_cast<int>(burn::kStudyColumns.size()));
    QStringList headers;
    for (const burn::StudyListColumn& column : burn::kStudyColumns)
        headers << QString::fromLatin1(column.title);
    m_studies->setHeaderLabels(headers);
    m_studies->header()->setDefaultAlignment(Qt::AlignLeft);
    m_studies->header()->setStretchLastSection(false);
    // Column widths are plain pixels; they do not grow with the dialog units.
    for (std::size_t i = 0; i < burn::kStudyColumns.size(); ++i)
        m_studies->setColumnWidth(static_cast<int>(i), burn::kStudyColumns[i].width);

    AddCheck(burn::kIncludeViewerCheck, "Include Viewer", 20, 113, 60, 12);
    AddCheck(burn::kDiskOnlyCheck, "Write to Disk Only", 113, 113, 79, 12);
    AddLabel(0, "Path", 261, 113, 22, 13, Qt::AlignLeft | Qt::AlignVCenter);
    m_path = new QLineEdit(this);
    Place(m_path, burn::kDiskPathEdit, 338, 113, 111, 13);
    // textEdited comes only from typing, not from setText, so a path written by Apply is not sent
    // back.
    connect(m_path, &QLineEdit::textEdited, this, [this](const QString& text) {
        Post(BurnDialogEvent::Kind::PathEdited, burn::kDiskPathEdit, 0, text.toStdString());
    });
    // A tool button: a push button would ask for far more room than the resource gives "...".
    m_browseButton = new QToolButton(this);
    m_browseButton->setText(QStringLiteral("..."));
    Place(m_browseButton, burn::kBrowseButton, 450, 113, 20, 13);
    connect(m_browseButton, &QToolButton::clicked, this, &CBurnDialogWindow::OnBrowse);
    AddCheck(burn::kCacheImagesCheck, "Cache Images", 20, 130, 59, 12);
    AddCheck(burn::kOverlayCheck, "Create Annotations Overlay", 113, 130, 103, 12);
    AddLabel(1023, "Compression", 261, 140, 58, 12, Qt::AlignLeft | Qt::AlignVCenter);
    AddCheck(burn::kAnonymizeCheck, "Anonimize DICOMS", 20, 147, 79, 12);
    AddCheck(burn::kRemoveAnnotationsCheck, "Remove Annotations", 113, 147, 103, 12);
    AddCheck(burn::kFixSplitBtoCheck, "Fix Split BTO", 20, 164, 79, 12);
    AddCheck(burn::kForceSopClassCheck, "Force SOP Class ID for all files", 113, 163, 116, 12);
    AddLabel(0, "Report", 261, 167, 58, 12, Qt::AlignLeft | Qt::AlignVCenter);

    // Drop-down lists: the resource's height is that of the open list; closed they are one line high.
    const auto addList = [&](int id, const auto& entries, int top) {
        auto* list = new QComboBox(this);
        Place(list, id, 338, top, 131, 12);
        for (const char* entry : entries)
            list->addItem(QString::fromLatin1(entry));
        // activated is sent only for a choice made by the user, even when the same entry is picked
        // again; the event's code carries the entry's index.
        connect(list, &QComboBox::activated, this,
                [this, id](int index) { Post(BurnDialogEvent::Kind::ListSelected, id, index); });
        return list;
    };
    m_compression = addList(burn::kCompressionList, burn::kCompressionEntries, 140);
    m_report = addList(burn::kReportList, burn::kReportEntries, 167);

    m_status = AddLabel(burn::kStatusLine, burn::kDialogCaption, 7, 189, 471, 18, Qt::AlignCenter);
    AddLabel(0, "Current Step Progress", 205, 212, 75, 8, Qt::AlignLeft | Qt::AlignVCenter);
    m_step = new QProgressBar(this);
    Place(m_step, burn::kStepProgress, 7, 224, 471, 17);
    AddLabel(0, "Total Progress", 218, 243, 48, 8, Qt::AlignLeft | Qt::AlignVCenter);
    m_total = new QProgressBar(this);
    Place(m_total, burn::kTotalProgress, 7, 252, 471, 17);
    for (QProgressBar* bar : {m_step, m_total})
        bar->setTextVisible(false);

    m_close = AddButton(burn::kCloseButton, "Close", 7, 273, 50, 14);
    m_cancel = AddButton(burn::kCancelButton, "Cancel", 428, 273, 50, 14);
    m_start = AddButton(burn::kStartButton, "START", 193, 273, 98, 14);
    // Enter presses START even while Close or Cancel has the focus, because AddButton turns
    // autoDefault off for all three.
    m_start->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, [this] { Post(BurnDialogEvent::Kind::Close); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Post(BurnDialogEvent::Kind::Cancel); });
    connect(m_start, &QPushButton::clicked, this, [this] { Post(BurnDialogEvent::Kind::Start); });
    Arrange();
}

// Starts from the font's own units and raises them to the largest ratio of wanted pixels to area:
// a text that needs 90 pixels in an area 30 units wide lifts x to 3. One pair of units then serves
// all widgets, so the proportions of the layout hold.
void CBurnDialogWindow::Arrange()
{
    const QFontMetricsF metrics(font());
    DialogUnits units{metrics.averageCharWidth() / 4.0, metrics.height() / 8.0};
    for (const auto& [widget, area] : m_layout) {
        // The size hints of these widgets do not follow from a caption that must fit, so they
        // would only blow up the units for the whole dialog.
        if (qobject_cast<QGroupBox*>(widget) || qobject_cast<QProgressBar*>(widget) ||
            qobject_cast<QTreeWidget*>(widget) || qobject_cast<QLineEdit*>(widget))
            continue;
        const QSize needed = widget->sizeHint();
        units.x = std::max(units.x, needed.width() / static_cast<double>(area.width()));
        units.y = std::max(units.y, needed.height() / static_cast<double>(area.height()));
    }
    // setGeometry counts from the widget's parent, which is why m_layout holds areas relative to
    // the frame.
    for (const auto& [widget, area] : m_layout)
        widget->setGeometry(units.Rect(area));
    // 485 by 295 units is the whole dialog; at 2 pixels a unit both ways that is 970 by 590.
    setFixedSize(units.Rect(QRect(0, 0, 485, 295)).size());
}

CBurnDialogWindow::~CBurnDialogWindow() = default;

// Only the top left corner decides the frame. The check box at (20, 113) starts in the options
// frame at (13, 102) and is stored as (7, 11); the status line at (7, 189) lies below both frames
// and stays with the dialog. Nothing is moved yet: Arrange sets the geometry.
void CBurnDialogWindow::Place(QWidget* widget, int id, int x, int y, int w, int h)
{
    // A control belongs to the innermost frame it starts in; its place is then counted from that frame.
    QWidget* parent = this;
    QPoint origin(0, 0);
    for (const auto& [frame, area] : m_frames) {
        if (area.contains(x, y)) {
            parent = frame;
            origin = area.topLeft();
            break;
        }
    }
    widget->setParent(parent);
    m_layout.push_back({widget, QRect(x - origin.x(), y - origin.y(), w, h)});
    // Id 0 marks a control that nobody looks up, so several labels may share it; another id used
    // twice would replace the earlier entry in m_controls.
    if (id != 0) {
        widget->setObjectName(QStringLiteral("control%1").arg(id));
        m_controls[id] = widget;
    }
}

// Enters the box in m_checks as well, where Apply looks it up by id; the event's code is 1 for
// ticked and 0 for cleared.
QCheckBox* CBurnDialogWindow::AddCheck(int id, const char* text, int x, int y, int w, int h)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    Place(box, id, x, y, w, h);
    m_checks[id] = box;
    connect(box, &QCheckBox::clicked, this,
            [this, id](bool checked) { Post(BurnDialogEvent::Kind::CheckClicked, id, checked ? 1 : 0); });
    return box;
}

QLabel* CBurnDialogWindow::AddLabel(int id, const char* text, int x, int y, int w, int h, Qt::Alignment alignment)
{
    auto* label = new QLabel(QString::fromLatin1(text), this);
    label->setAlignment(alignment);
    Place(label, id, x, y, w, h);
    return label;
}

QPushButton* CBurnDialogWindow::AddButton(int id, const char* text, int x, int y, int w, int h)
{
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    button->setAutoDefault(false);
    Place(button, id, x, y, w, h);
    return button;
}

// Uses find so that an unknown id adds no entry. The widget stays owned by its Qt parent.
QWidget* CBurnDialogWindow::Control(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// Writes the complete state on each call. Post is muted from the first line to the last, so an
// early return added here would have to reset m_applying or all later user events would be lost.
void CBurnDialogWindow::Apply(const burn::BurnDialogControls& controls)
{
    m_applying = true;
    m_status->setText(Text(controls.status));
    const auto button = [](QPushButton* widget, const burn::ButtonState& state) {
        widget->setText(Text(state.text));
        widget->setEnabled(state.enabled);
    };
    button(m_close, controls.close);
    button(m_cancel, controls.cancel);
    button(m_start, controls.start);
    m_browseButton->setText(Text(controls.browse.text));
    m_browseButton->setEnabled(controls.browse.enabled);
    const auto bar = [](QProgressBar* widget, const burn::ProgressState& state) {
        // The range goes first because QProgressBar ignores a value outside its current range.
        widget->setRange(state.minimum, state.maximum);
        widget->setValue(state.position);
    };
    bar(m_total, controls.total);
    bar(m_step, controls.step);
    const std::map<int, const burn::CheckState*> checks{
        {burn::kIncludeViewerCheck, &controls.includeViewer},
        {burn::kDiskOnlyCheck, &controls.diskOnly},
        {burn::kCacheImagesCheck, &controls.cacheImages},
        {burn::kOverlayCheck, &controls.overlay},
        {burn::kAnonymizeCheck, &controls.anonymize},
        {burn::kRemoveAnnotationsCheck, &controls.removeAnnotations},
        {burn::kFixSplitBtoCheck, &controls.fixSplitBto},
        {burn::kForceSopClassCheck, &controls.forceSopClass},
    };
    for (const auto& [id, state] : checks) {
        // at throws for an id that has no check box, so each id in the table above needs its
        // AddCheck in the constructor.
        m_checks.at(id)->setChecked(state->checked);
        m_checks.at(id)->setEnabled(state->enabled);
    }
    // setText moves the cursor to the end, so an unchanged path is left alone; otherwise each
    // update would disturb the user's typing.
    if (m_path->text() != Text(controls.path))
        m_path->setText(Text(controls.path));
    m_path->setEnabled(controls.pathEnabled);
    const auto list = [](QComboBox* widget, const burn::ListState& state) {
        // A selection of -1 leaves the list with no entry shown as chosen.
        widget->setCurrentIndex(state.selection);
        widget->setEnabled(state.enabled);
    };
    list(m_compression, controls.compression);
    list(m_report, controls.report);

    // Rows are rebuilt only when their number differs; otherwise the items stay, and with them the
    // selection and scroll position.
    if (m_studies->topLevelItemCount() != static_cast<int>(controls.studies.size())) {
        m_studies->clear();
        for (const burn::StudyRow& row : controls.studies)
            m_studies->addTopLevelItem(new QTreeWidgetItem(
                {Text(row.patientId), Text(row.patientName), Text(row.date), Text(row.description)}));
    }
    m_applying = false;
}

// Buttons pass only a kind and leave control and code at 0. With an empty sink the event is
// dropped.
void CBurnDialogWindow::Post(BurnDialogEvent::Kind kind, int control, int code, std::string text)
{
    if (m_applying || !m_sink)
        return;
    m_sink(BurnDialogEvent::OnControl(kind, control, code, std::move(text)));
}

void CBurnDialogWindow::OnBrowse()
{
    if (!m_browse)
        return;
    // The picker writes the entries and the folder straight into the event, which goes to the sink
    // without Post because OnControl takes no list of items. A cancelled picker sends nothing.
    BurnDialogEvent event{BurnDialogEvent::Kind::Browsed};
    if (!m_browse(this, event.items, event.text))
        return;
    if (m_sink)
        m_sink(std::move(event));
}

// QDialog calls this for Escape. The base method is not called, as it would hide the window before
// the logic has agreed.
void CBurnDialogWindow::reject()
{
    Post(BurnDialogEvent::Kind::Cancel);
}

void CBurnDialogWindow::accept()
{
    Post(BurnDialogEvent::Kind::Close);
}

void CBurnDialogWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open. QDialog's own handler is left out because it would
    // call reject and post a second Cancel.
    event->ignore();
    Post(BurnDialogEvent::Kind::Cancel);
}
