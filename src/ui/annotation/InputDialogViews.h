// The windows of the input box, the leg-length dialog and the vertebra selection.
#pragma once

#include "annotation/framework/dialogs/InputDialogs.h"
#include "ui/annotation/DialogView.h"

class CTarnInputBoxView : public CAnnotationDialogView {
    Q_OBJECT
public:
    CTarnInputBoxView(mervok::tarn::annotation::CTarnInputBox& model, QWidget* parent = nullptr);

protected:
    // The value edit takes the keyboard focus as soon as the box is shown.
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_value = nullptr;
};

class ChiroLegLengthView : public CAnnotationDialogView {
    Q_OBJECT
public:
    ChiroLegLengthView(mervok::tarn::annotation::ChiroLegLength_Dlg& model, QWidget* parent = nullptr);
};

class ChiroVertebraSelectionView : public CAnnotationDialogView {
    Q_OBJECT
public:
    ChiroVertebraSelectionView(mervok::tarn::annotation::chiro_vertebra_selection_dlg& model,
                               QWidget* parent = nullptr);
};
