/*
 * Builds the report dialogs as grids with the name in column 0, the entry in column 1 and an
 * optional button in column 2. Each constructor matches captions with the model's control ids and
 * hands the grid to SetBody as its last step. The clearing and restoring are done by the model
 * when the base class passes on the click.
 */
#include "ui/annotation/ReportDialogViews.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace mervok::tarn::annotation;

namespace {

const QString kClear = QStringLiteral("Clear");
const QString kRestore = QStringLiteral("Restore");

} // namespace

CChiroAOOUTView::CChiroAOOUTView(CChiroAOOUTDlg& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("AdvO"), parent)
{
    auto* grid = new QGridLayout;
    // The label is a control of the model, so its text comes with Reload. AddEditRow makes fixed
    // names, so this row is put together by hand.
    QLabel* label = AddStatic(CChiroAOOUTDlg::kLabelControl);
    QLineEdit* value = AddEdit(CChiroAOOUTDlg::kValueEdit);
    value->setMinimumWidth(value->fontMetrics().averageCharWidth() * 18);
    label->setBuddy(value);
    grid->addWidget(label, 0, 0);
    grid->addWidget(value, 0, 1);
    grid->addWidget(AddButton(CChiroAOOUTDlg::kClearButton, kClear), 0, 2);
    SetBody(grid);
}

CChiroNUCCAOUTView::CChiroNUCCAOUTView(CChiroNUCCAOUTDlg& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("NUCCA"), parent)
{
    static const std::array<QString, 4> numberNames{QStringLiteral("APL"), QStringLiteral("A/O"), QStringLiteral("C/A"),
                                                    QStringLiteral("ANG")};
    static const std::array<QString, 3> textNames{QStringLiteral("HPP"), QStringLiteral("TRANS"), QStringLiteral("SP")};
    auto* grid = new QGridLayout;
    // Names, edits and buttons are paired by index alone: k = 1 joins "A/O" with the second number
    // edit and the second restore button. A new order must be applied to all three arrays.
    for (std::size_t k = 0; k < numberNames.size(); ++k) {
        AddEditRow(*grid, numberNames[k], CChiroNUCCAOUTDlg::kNumberEdits[k], CChiroNUCCAOUTDlg::kRestoreButtons[k],
                   kRestore);
    }
    // No button id is given, so column 2 stays empty. With four numbers in grid rows 1 to 4, these
    // texts take rows 5 to 7.
    for (std::size_t k = 0; k < textNames.size(); ++k)
        AddEditRow(*grid, textNames[k], CChiroNUCCAOUTDlg::kTextEdits[k]);
    SetBody(grid);
}

CChiroNUCCAOUTVView::CChiroNUCCAOUTVView(CChiroNUCCAOUTVDlg& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("NUCCA (Vertex)"), parent)
{
    auto* grid = new QGridLayout;
    auto* sideLabel = new QLabel(QStringLiteral("LAT"), this);
    // Editable, so the side can be picked from the list or typed; typed text goes through OnEdited
    // like that of a plain edit.
    QComboBox* side = AddCombo(CChiroNUCCAOUTVDlg::kSideCombo, true);
    sideLabel->setBuddy(side);
    grid->addWidget(sideLabel, 0, 0);
    grid->addWidget(side, 0, 1);
    // The B value stands above the A value on purpose of the captions: "C" belongs to kValueBEdit
    // and "AT" to kValueAEdit, in grid rows 1 and 2 below the side.
    AddEditRow(*grid, QStringLiteral("C"), CChiroNUCCAOUTVDlg::kValueBEdit);
    AddEditRow(*grid, QStringLiteral("AT"), CChiroNUCCAOUTVDlg::kValueAEdit);
    SetBody(grid);
}

CChiroEPICOUTView::CChiroEPICOUTView(CChiroEPICOUTDlg& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("EPIC - Frontal"), parent)
{
    // The numbers in the order the report prints them (HACD, C, A, CAB, M), then the texts.
    struct Row {
        QString name;
        int edit;
        int clear;
    };
    using D = CChiroEPICOUTDlg;
    // The model's indexes run in another order than the rows: C is number 2 and A is number 1.
    // Making them ascend without moving the captions would show each of these two values under the
    // other's name. The edit and the clear button of a row must use the same index.
    const std::array<Row, 8> rows{{
        {QStringLiteral("HACD"), D::kNumberEdits[0], D::kNumberClearButtons[0]},
        {QStringLiteral("C"), D::kNumberEdits[2], D::kNumberClearButtons[2]},
        {QStringLiteral("A"), D::kNumberEdits[1], D::kNumberClearButtons[1]},
        {QStringLiteral("CAB"), D::kNumberEdits[3], D::kNumberClearButtons[3]},
        {QStringLiteral("M"), D::kNumberEdits[4], D::kNumberClearButtons[4]},
        {QStringLiteral("SA"), D::kTextEdits[0], D::kTextClearButtons[0]},
        {QStringLiteral("SAx"), D::kTextEdits[1], D::kTextClearButtons[1]},
        {QStringLiteral("TP"), D::kTextEdits[2], D::kTextClearButtons[2]},
    }};
    auto* grid = new QGridLayout;
    for (const Row& row : rows)
        AddEditRow(*grid, row.name, row.edit, row.clear, kClear);
    SetBody(grid);
}

CChiroEPICOUT_SView::CChiroEPICOUT_SView(CChiroEPICOUT_SDlg& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("EPIC - Sagittal"), parent)
{
    static const std::array<QString, 3> names{QStringLiteral("SA"), QStringLiteral("SAx"), QStringLiteral("TP")};
    auto* grid = new QGridLayout;
    // Unlike the text rows of the NUCCA window, these have a clear button each, again matched to
    // the edit by index.
    for (std::size_t k = 0; k < names.size(); ++k)
        AddEditRow(*grid, names[k], CChiroEPICOUT_SDlg::kTextEdits[k], CChiroEPICOUT_SDlg::kTextClearButtons[k],
                   kClear);
    SetBody(grid);
}

CChiroEPICOUT_AView::CChiroEPICOUT_AView(CChiroEPICOUT_ADlg& model, QWidget* parent)
    : CAnnotationDialogView(model, QStringLiteral("EPIC - Axial"), parent)
{
    auto* grid = new QGridLayout;
    // A single entry still goes through AddEditRow, which gives it the same columns and minimum
    // width as the larger report windows.
    AddEditRow(*grid, QStringLiteral("A"), CChiroEPICOUT_ADlg::kValueEdit, CChiroEPICOUT_ADlg::kClearButton, kClear);
    SetBody(grid);
}
