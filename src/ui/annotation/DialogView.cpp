/*
 * Builds a dialog's widgets and keeps them in step with its model, which holds the real state. A
 * derived constructor calls the Add functions, which file the widgets by control id and connect
 * the user's signals; the texts arrive at the first show, through OnInitDialog and Reload. After
 * that, an edit, selection or click goes to the model first, and Reload then copies the model's
 * state back into the widgets. The model is held by reference and must outlive the window.
 */
#include "ui/annotation/DialogView.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using mervok::tarn::annotation::CDialogModel;
using mervok::tarn::annotation::CNumEdit;

CAnnotationDialogView::CAnnotationDialogView(CDialogModel& model, const QString& caption, QWidget* parent)
    : QDialog(parent),
      m_model(model)
{
    setWindowTitle(caption);
    setModal(true);
}

CAnnotationDialogView::~CAnnotationDialogView()
{
    // The model outlives this window; its number edits must not call back into it.
    for (const auto& [id, edit] : m_edits) {
        if (CNumEdit* number = m_model.NumEdit(id))
            number->SetErrorReporter(nullptr);
    }
}

// The id leads back to the widget when a refusal names the control to correct. Ids must be unique
// within a window: a second widget with the same id replaces the first in the map.
void CAnnotationDialogView::Name(QWidget* widget, int id)
{
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    m_widgets[id] = widget;
}

QWidget* CAnnotationDialogView::ControlWidget(int id) const
{
    const auto widget = m_widgets.find(id);
    return widget == m_widgets.end() ? nullptr : widget->second;
}

QLabel* CAnnotationDialogView::AddStatic(int id)
{
    auto* label = new QLabel(this);
    Name(label, id);
    m_statics[id] = label;
    return label;
}

QLineEdit* CAnnotationDialogView::AddEdit(int id)
{
    auto* edit = new QLineEdit(this);
    Name(edit, id);
    m_edits[id] = edit;
    // Number edits alone get the key filter and an error reporter. The reporter captures this
    // window, which is why the destructor takes it away again.
    if (CNumEdit* number = m_model.NumEdit(id)) {
        edit->installEventFilter(this);
        number->SetErrorReporter([this](const std::string& text) {
            QMessageBox::critical(this, QString::fromLatin1(kMessageCaption), QString::fromStdString(text));
        });
    }
    // textEdited comes from the user's typing and not from setText, so Reload does not send the
    // model its own text back.
    connect(edit, &QLineEdit::textEdited, this, [this, id, edit](const QString& text) { OnEdited(id, edit, text); });
    return edit;
}

QComboBox* CAnnotationDialogView::AddCombo(int id, bool editable)
{
    auto* combo = new QComboBox(this);
    Name(combo, id);
    m_combos[id] = combo;
    combo->setEditable(editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The items are copied once, so the model must have its list before the view is built; Reload
    // changes just the selection and the text. NoInsert keeps typed text out of the list, where it
    // would shift the indexes that SelectItem receives.
    for (const std::string& item : m_model.Control(id).items)
        combo->addItem(QString::fromStdString(item));
    if (editable) {
        QLineEdit* edit = combo->lineEdit();
        connect(edit, &QLineEdit::textEdited, this,
                [this, id, edit](const QString& text) { OnEdited(id, edit, text); });
    }
    connect(combo, &QComboBox::activated, this, [this, id](int index) {
        m_model.SelectItem(id, index);
        Reload();
    });
    return combo;
}

QPushButton* CAnnotationDialogView::AddButton(int id, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    Name(button, id);
    // Push buttons in a QDialog are auto-default unless told otherwise, and one of these could
    // then take the Enter key from OK.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, id] {
        // The refusal comes last: it selects the text to correct, and a Reload after it could
        // replace that text and lose the selection.
        m_model.Click(id);
        Reload();
        ShowRefusal();
    });
    return button;
}

QDialogButtonBox* CAnnotationDialogView::AddOkCancel()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // OK goes through the overridden accept, which asks the model; Cancel goes to QDialog's own
    // reject, and the model is not asked.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAnnotationDialogView::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAnnotationDialogView::reject);
    return buttons;
}

QLineEdit* CAnnotationDialogView::AddEditRow(QGridLayout& grid, const QString& name, int editId, int buttonId,
                                             const QString& buttonCaption)
{
    // An empty QGridLayout already reports one row, so the first entry lands in row 1 and the next
    // in row 2. A caller that fills row 0 by hand can therefore go on with this function.
    const int row = grid.rowCount();
    auto* label = new QLabel(name, this);
    QLineEdit* edit = AddEdit(editId);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 18);
    label->setBuddy(edit);
    grid.addWidget(label, row, 0);
    grid.addWidget(edit, row, 1);
    if (buttonId != 0)
        grid.addWidget(AddButton(buttonId, buttonCaption), row, 2);
    return edit;
}

// Call this once, after the entries are made: it installs the window's layout, which takes over
// the grid, and creates OK and Cancel last, so they follow the entries in the tab order. The fixed
// size constraint makes the window follow its contents and keeps the user from resizing it.
void CAnnotationDialogView::SetBody(QGridLayout* grid)
{
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addWidget(AddOkCancel());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The edit is passed in because it may be the line edit inside a combo box, which m_edits does not
// hold. Reload runs after a refusal too, since the model may have changed other controls.
void CAnnotationDialogView::OnEdited(int id, QLineEdit* edit, const QString& text)
{
    if (!m_model.EditText(id, text.toStdString())) {
        // Refused: the text before the edit comes back with the caret at its end.
        const QSignalBlocker block(edit);
        edit->setText(QString::fromStdString(m_model.GetDlgItemText(id)));
        edit->end(false);
    }
    Reload();
}

void CAnnotationDialogView::Reload()
{
    // Texts are compared before they are set because setText moves the caret to the end. If the
    // user types 5 in the middle of "12" and the model keeps "152", the edit already matches and
    // the caret stays behind the 5.
    for (const auto& [id, label] : m_statics) {
        const QString text = QString::fromStdString(m_model.GetDlgItemText(id));
        if (label->text() != text)
            label->setText(text);
    }
    for (const auto& [id, edit] : m_edits) {
        const QString text = QString::fromStdString(m_model.GetDlgItemText(id));
        if (edit->text() != text) {
            const QSignalBlocker block(edit);
            edit->setText(text);
        }
    }
    for (const auto& [id, combo] : m_combos) {
        const auto& control = m_model.Control(id);
        const QSignalBlocker block(combo);
        // The index goes before the text: in an editable combo setCurrentIndex overwrites the edit
        // with the item's text, or empties it for -1, and the model's own text must win.
        if (combo->currentIndex() != control.selected)
            combo->setCurrentIndex(control.selected);
        const QString text = QString::fromStdString(control.text);
        if (combo->isEditable() && combo->currentText() != text)
            combo->setEditText(text);
    }
}

void CAnnotationDialogView::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        // Show events can come again, for instance after hiding, and must not reset the user's
        // entries. The flag is set before the model runs, so a show event during OnInitDialog does
        // not start it twice.
        m_initialised = true;
        m_model.OnInitDialog();
        Reload();
        // The window took its size from the controls before they had their texts; a prompt that wraps
        // would keep the height of one line and be cut off.
        adjustSize();
    }
    QDialog::showEvent(event);
}

bool CAnnotationDialogView::eventFilter(QObject* watched, QEvent* event)
{
    // Only number edits are watched: a typed space never reaches them.
    if (event->type() == QEvent::KeyPress) {
        // Keys without text, such as the arrows, pass through. Pasted text does not arrive key by
        // key, so it gets past this filter and is judged by the model in OnEdited.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && CNumEdit::SwallowsCharacter(text.at(0).unicode()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CAnnotationDialogView::accept()
{
    if (m_model.OnOK()) {
        QDialog::accept();
        return;
    }
    ShowRefusal();
}

void CAnnotationDialogView::ShowRefusal()
{
    const auto refusal = m_model.TakeRefusal();
    if (!refusal)
        return;
    QMessageBox::warning(this, QString::fromLatin1(kMessageCaption), QString::fromStdString(refusal->message));
    // The focus is set after the message box has closed. A combo box gets the focus without a
    // selection, and an id that has no widget leaves it at the message.
    if (QWidget* control = ControlWidget(refusal->control)) {
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
}
