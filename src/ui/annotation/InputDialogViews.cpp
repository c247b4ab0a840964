/*
 * Lays out three small dialogs, each with one entry above OK and Cancel. The constructors create
 * the controls through the base class, which connects them to the model and fills in their texts
 * at the first show. They install their own box layout instead of calling SetBody, so these
 * windows keep no fixed size.
 */
#include "ui/annotation/InputDialogViews.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace mervok::tarn::annotation;

CTarnInputBoxView::CTarnInputBoxView(CTarnInputBox& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("Input"), parent)
{
    QLabel* prompt = AddStatic(CTarnInputBox::kPromptControl);
    // The prompt's text is still unknown here; once the base class has loaded it at the first
    // show, it resizes the window to fit the wrapped lines.
    prompt->setWordWrap(true);
    m_value = AddEdit(CTarnInputBox::kValueEdit);
    m_value->setMinimumWidth(m_value->fontMetrics().averageCharWidth() * 40);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_value);
    layout->addWidget(AddOkCancel());
}

void CTarnInputBoxView::showEvent(QShowEvent* event)
{
    CAnnotationDialogView::showEvent(event);
    m_value->setFocus();
}

ChiroLegLengthView::ChiroLegLengthView(ChiroLegLength_Dlg& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("Leg Length"), parent)
{
    auto* form = new QFormLayout;
    // addRow makes the label and ties it to the edit as its buddy; the form gets its owner when it
    // is added to the window's layout below.
    form->addRow(QStringLiteral("Ruler Reading"), AddEdit(ChiroLegLength_Dlg::kReadingEdit));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(AddOkCancel());
}

ChiroVertebraSelectionView::ChiroVertebraSelectionView(chiro_vertebra_selection_dlg& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("Vertebra Selection"), parent)
{
    auto* form = new QFormLayout;
    // Not editable, so the model hears of a choice through SelectItem alone and gets no typed
    // text.
    form->addRow(QStringLiteral("First Vertebra"), AddCombo(chiro_vertebra_selection_dlg::kVertebraCombo, false));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(AddOkCancel());
}
