#pragma once
// Bytes read by a decoder that reads as it decodes (a picture's), giving the
// operation's turn at each read: a long decode hears its Cancel. A decoder
// written in C cannot be left by an exception, so a cancel (or whatever the
// turn raised) ends the reads as the end of the data, which stops the decoder
// or leaves it little to do; the caller raises it again once the decoder has
// returned.

#include <QByteArray>
#include <QIODevice>

#include <exception>

// Not a QBuffer on purpose: a decoder may take a QBuffer's bytes all at once,
// and then would never read again.
class TWorkTurnsDevice : public QIODevice {
public:
    explicit TWorkTurnsDevice(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override;

    // Raises what stopped the reads, if anything did.
    void RaiseStop() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_at = 0;
    std::exception_ptr m_stop;
};
