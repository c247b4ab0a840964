// The annotation tools' dialogs and message boxes as Qt windows. Each dialog runs modally on the GUI thread;
// a call from another thread waits there until the user has closed it.
#pragma once

#include "annotation/framework/dialogs/AnnotationUi.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class CAnnotationDialogView;

class QtAnnotationUi : public mervok::tarn::annotation::IAnnotationUi {
public:
    explicit QtAnnotationUi(QWidget* parent = nullptr);

    mervok::tarn::annotation::MessageBoxAnswer MessageBox(const std::string& text,
                                                          mervok::tarn::annotation::MessageBoxButtons buttons,
                                                          mervok::tarn::annotation::MessageBoxIcon icon) override;

    // The window of a dialog model; throws std::invalid_argument for a model that has none.
    static std::unique_ptr<CAnnotationDialogView> MakeView(mervok::tarn::annotation::CDialogModel& dialog,
                                                           QWidget* parent);

protected:
    mervok::tarn::annotation::DialogResult Run(mervok::tarn::annotation::CDialogModel& dialog) override;

private:
    QPointer<QWidget> m_parent;
};
