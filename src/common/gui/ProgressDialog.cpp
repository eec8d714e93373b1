#include "common/gui/ProgressDialog.h"

#include "common/lang/LanguageManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr TLanguageStrings CancelText{u"Annuler", u"Cancel"};

} // namespace

TProgressDialog::TProgressDialog(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    // Closing the window is a cancel; the window goes with its operation.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_cancel = new QPushButton(LangText(CancelText), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &TProgressDialog::reject);
    setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    m_clock.start();
}

void TProgressDialog::reject()
{
    m_cancelled = true;
    m_cancel->setEnabled(false);
}

bool TProgressDialog::Step(const QString& text, int done, int total)
{
    if (m_cancelled)
        return false;
    if (!isVisible() && (m_clock.elapsed() < ShowAfterMs || done >= total)) {
        // A short operation ends without a window; input waits until it does.
        return true;
    }
    m_text->setText(text);
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(std::clamp(done, 0, std::max(total, 1)));
    if (!isVisible()) {
        show();
        raise();
    }
    // Other windows take no input while this one is modal: only its Cancel
    // (or Escape, or closing it) can act.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !m_cancelled;
}
