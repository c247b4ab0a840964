/*
 * Fills a list with the given device names in their order and offers OK and Cancel, which end the
 * dialog through QDialog's accept and reject.
 */
#include "ui/burn/DeviceSelectDialog.h"

#include "burn/dialog/BurnDialogControls.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CDeviceSelectDialog::CDeviceSelectDialog(const std::vector<std::string>& devices, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("deviceDialog"));
    setWindowTitle(QString::fromLatin1(burn::kDeviceDialogCaption));
    m_devices = new QListWidget(this);
    m_devices->setObjectName(QStringLiteral("control1016"));
    for (const std::string& device : devices)
        m_devices->addItem(QString::fromStdString(device));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("control1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("control2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_devices);
    layout->addWidget(buttons);
}

// The row is an index into the constructor's vector: with three devices, the last one gives 2. It
// is read however the dialog ended, so the result of exec has to be checked first.
int CDeviceSelectDialog::Selection() const
{
    return m_devices->currentRow();
}
