#pragma once
// Outside checks of written chart XML.

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// The file is well-formed for xmllint and, with `schemaOrder`, its chart
// elements keep the schema's sequence (the checking script).
inline void ExpectLintedChartXml(const QString& path, bool schemaOrder)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    if (!schemaOrder)
        return;
    QProcess order;
    order.start(QStringLiteral("python3"), {QStringLiteral(HX_CHART_SCHEMA_ORDER_SCRIPT), path});
    ASSERT_TRUE(order.waitForFinished(30000));
    EXPECT_EQ(order.exitCode(), 0) << order.readAllStandardOutput().toStdString()
                                   << order.readAllStandardError().toStdString();
}
