// The window of an annotation dialog model: it shows the model's controls, hands the user's edits, selections
// and clicks to the model, and reloads the controls from it after each. OK closes only when the model
// accepts its entries; otherwise the refusal is shown and the control to correct gets the focus.
#pragma once

#include "annotation/framework/dialogs/DialogModel.h"

#include <QDialog>
#include <map>

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class CAnnotationDialogView : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kMessageCaption = "TarnPreFetchListener";

    CAnnotationDialogView(mervok::tarn::annotation::CDialogModel& model, const QString& caption, QWidget* parent);
    ~CAnnotationDialogView() override;

    // Shows the model's control states, without telling the model (as loading a dialog does).
    void Reload();

    // The widget of a control id ("control<id>"); null for an id the view does not show.
    QWidget* ControlWidget(int id) const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QLabel* AddStatic(int id);
    QLineEdit* AddEdit(int id);
    QComboBox* AddCombo(int id, bool editable);
    QPushButton* AddButton(int id, const QString& caption);
    QDialogButtonBox* AddOkCancel();
    // One row of a grid: the entry's name, its edit, and (buttonId not 0) its button.
    QLineEdit* AddEditRow(QGridLayout& grid, const QString& name, int editId, int buttonId = 0,
                          const QString& buttonCaption = QString());
    // The grid of entries above OK and Cancel.
    void SetBody(QGridLayout* grid);

private:
    void OnEdited(int id, QLineEdit* edit, const QString& text);
    void ShowRefusal();
    void Name(QWidget* widget, int id);

    mervok::tarn::annotation::CDialogModel& m_model;
    std::map<int, QLabel*> m_statics;
    std::map<int, QLineEdit*> m_edits;
    std::map<int, QComboBox*> m_combos;
    std::map<int, QWidget*> m_widgets;
    bool m_initialised = false;
};
