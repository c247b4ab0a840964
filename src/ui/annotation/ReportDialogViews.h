// The windows of the chiropractic report dialogs: a row per entry with its name, its edit and its clear or
// restore button, and OK and Cancel.
#pragma once

#include "annotation/framework/dialogs/ChiroReportDialogs.h"
#include "ui/annotation/DialogView.h"

class CChiroAOOUTView : public CAnnotationDialogView {
    Q_OBJECT
public:
    CChiroAOOUTView(mervok::tarn::annotation::CChiroAOOUTDlg& model, QWidget* parent = nullptr);
};

class CChiroNUCCAOUTView : public CAnnotationDialogView {
    Q_OBJECT
public:
    CChiroNUCCAOUTView(mervok::tarn::annotation::CChiroNUCCAOUTDlg& model, QWidget* parent = nullptr);
};

class CChiroNUCCAOUTVView : public CAnnotationDialogView {
    Q_OBJECT
public:
    CChiroNUCCAOUTVView(mervok::tarn::annotation::CChiroNUCCAOUTVDlg& model, QWidget* parent = nullptr);
};

class CChiroEPICOUTView : public CAnnotationDialogView {
    Q_OBJECT
public:
    CChiroEPICOUTView(mervok::tarn::annotation::CChiroEPICOUTDlg& model, QWidget* parent = nullptr);
};

class CChiroEPICOUT_SView : public CAnnotationDialogView {
    Q_OBJECT
public:
    CChiroEPICOUT_SView(mervok::tarn::annotation::CChiroEPICOUT_SDlg& model, QWidget* parent = nullptr);
};

class CChiroEPICOUT_AView : public CAnnotationDialogView {
    Q_OBJECT
public:
    CChiroEPICOUT_AView(mervok::tarn::annotation::CChiroEPICOUT_ADlg& model, QWidget* parent = nullptr);
};
