/*
 * Lays out the about box in one row, with the icon at the left, the version text in the middle and
 * an OK button at the right that accepts the dialog.
 */
#include "ui/status/AboutDialog.h"

#include "service/app/PrefetchListener.h"
#include "ui/UiResources.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About TarnPreFetchListener"));
    setObjectName(QStringLiteral("aboutBox"));

    auto* icon = new QLabel(this);
    icon->setPixmap(ServiceIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    auto* text = new QLabel(VersionText(), this);
    text->setObjectName(QStringLiteral("versionText"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    // The stretch gives the text all the spare width of the row, which keeps OK at the right edge.
    row->addWidget(text, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
    setLayout(row);
    setMinimumWidth(380);
}

// Static, so the text can be had without making a dialog.
QString CAboutDlg::VersionText()
{
    return QStringLiteral("TarnPreFetchListener Version ") + QString::fromLatin1(CTarnPrefetchListener::kVersion) +
           QStringLiteral("\n") + QString::fromLatin1(kBuildInfo);
}
