/*
 * Gives each test a shown three-column list under fixed date and number formats, and turns header
 * gestures into mouse events. The points come from the current section geometry, so they stay
 * right after a column is resized. The format settings are global: SetUp saves and replaces them,
 * TearDown puts them back. A derived fixture that overrides SetUp has to call this one first,
 * since the list does not exist before it.
 */
#pragma once

#include "common/base/FormatSettings.h"
#include "common/gui/PatchedListView.h"
#include "common/gui/PatchedListViewHeader.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A list of three columns (100, 80 and 120 pixels wide) in a shown window.
class ListViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the changes, so that TearDown can restore exactly what was there.
        m_savedSettings = GetGlobalFormatSettings();
        TFormatSettings settings = m_savedSettings;
        settings.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
        settings.DateSeparator = u'/';
        settings.DecimalSeparator = u'.';
        settings.ThousandSeparator = QChar();
        SetGlobalFormatSettings(settings);

        m_window = std::make_unique<QWidget>();
        m_window->resize(500, 300);
        // The window is the parent and deletes the list; m_list only points to it and dangles once
        // TearDown has reset the window.
        m_list = new TPatchedListView(m_window.get());
        m_list->setGeometry(0, 0, 500, 300);
        m_list->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Valeur"), QStringLiteral("Date")});
        m_list->setColumnWidth(0, 100);
        m_list->setColumnWidth(1, 80);
        m_list->setColumnWidth(2, 120);
        m_window->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        m_window.reset();
        SetGlobalFormatSettings(m_savedSettings);
    }

    // The cast is unchecked: it relies on the list having installed its own header class.
    TPatchedListViewHeader* Header() const { return static_cast<TPatchedListViewHeader*>(m_list->header()); }

    QTreeWidgetItem* AddRow(const QStringList& texts)
    {
        auto* item = new QTreeWidgetItem(m_list, texts);
        return item;
    }

    QStringList ColumnTexts(int column) const
    {
        QStringList texts;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            texts << m_list->topLevelItem(i)->text(column);
        return texts;
    }

    // In header viewport coordinates. With the starting widths, column 1 gives x = 100 + 80 / 2 =
    // 140.
    QPoint SectionCenter(int column) const
    {
        const auto* h = m_list->header();
        return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    }

    // The divider right of `column`.
    QPoint DividerOf(int column) const
    {
        const auto* h = m_list->header();
        // The section's last pixel: x = 0 + 100 - 1 = 99 for column 0.
        return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, h->height() / 2);
    }

    // `button` is the one that caused the event, `buttons` those held after it, so a move passes
    // no button and a release an empty set. sendEvent delivers at once, which lets a test check
    // the outcome on its next line.
    void SendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* viewport = m_list->header()->viewport();
        QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    void Press(QPoint pos) { SendMouse(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    void Release(QPoint pos) { SendMouse(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
    void Drag(QPoint pos) { SendMouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void Hover(QPoint pos) { SendMouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton); }

    void ClickHeader(int column)
    {
        Press(SectionCenter(column));
        Release(SectionCenter(column));
    }

    THeaderSortMark MarkOf(int column) const { return m_list->GetHeaderSectionInfo(column).SortMark; }

    std::unique_ptr<QWidget> m_window;
    TPatchedListView* m_list = nullptr;
    TFormatSettings m_savedSettings;
};
