/*
 * Answers the workbook's questions about a cell from the component bound to it, and keeps the file
 * stored in the cell. Editor kind, lock, export and default value are read through the component,
 * with a fixed answer when there is none. The file's bytes and the picture decoded from them live
 * in one attachment: SetContent drops the picture, and GetPicture decodes it on demand and keeps
 * it. Component and pattern are plain pointers that are not owned here.
 */
#include "qst/core/document/QstCellInfo.h"

#include "common/system/AtomicFile.h"
#include "common/system/GraphicClass.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstMetafile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

// The caller owns the returned object. The copy starts without a decoded picture and with its
// scroll state reset.
TssCustomCellInfo* TssQstCellInfo::Clone(bool withData) const
{
    auto copy = std::make_unique<TssQstCellInfo>();
    copy->m_component = m_component;
    copy->m_pattern = m_pattern;
    if (withData && m_attachment)
        copy->m_attachment = std::make_unique<TAttachment>(TAttachment{m_attachment->content, nullptr});
    return copy.release();
}

TssEditorKind TssQstCellInfo::GetEditorKind() const
{
    return m_component ? m_component->GetCellKind() : TssEditorKind::NotEditable;
}

void TssQstCellInfo::SetScrollPressed(int button, bool pressed)
{
    if (!m_component || m_component->GetCellKind() != TssEditorKind::ScrollBar || button < 0 || button > 1)
        return;
    // Button 0 is bit 1 and button 1 is bit 2. With both pressed the state is 3, and releasing
    // button 0 leaves 2.
    const TssScrollState bit = TssScrollState(1u << button);
    m_scrollState = pressed ? TssScrollState(m_scrollState | bit) : TssScrollState(m_scrollState & ~bit);
}

void TssQstCellInfo::ResetScrollState()
{
    m_scrollState = 0;
    m_scrollValue = 0;
}

TssValuePtr TssQstCellInfo::GetDefaultValue() const
{
    if (!m_component)
        return nullptr;
    // Repeated rows start every input cell afresh, empty where the kind has no initial value.
    TssValuePtr value = m_component->CreateInitialValue();
    // An initial value wins. Without one, controls and hyperlinks return null, and input cells get
    // a new empty value.
    return value || !HoldsInput() ? std::move(value) : TssValue::Create();
}

bool TssQstCellInfo::HoldsInput() const
{
    return m_component && !m_component->IsControl() && !m_component->IsHyperlink();
}

// A cell without a component counts as locked, yet IsExported lets it through.
bool TssQstCellInfo::IsLocked() const { return !m_component || !m_component->AcceptsInput(); }

bool TssQstCellInfo::IsExported() const { return !m_component || !m_component->GetNotExportable(); }

const QByteArray& TssQstCellInfo::Content() const
{
    static const QByteArray none;
    return m_attachment ? m_attachment->content : none;
}

void TssQstCellInfo::SetContent(QByteArray content)
{
    if (!m_attachment)
        m_attachment = std::make_unique<TAttachment>();
    m_attachment->content = std::move(content);
    // Pointers handed out earlier by GetPicture are invalid from here on.
    m_attachment->picture.reset();
}

bool TssQstCellInfo::SaveContentToFile(const QString& fileName, QString& error) const
{
    // Having nothing to write counts as success, and a file already under that name stays
    // untouched.
    if (HasNoContent())
        return true;
    if (WriteDocumentAtomically(fileName, m_attachment->content))
        return true;
    error = QStringLiteral("Cannot write \"%1\"").arg(fileName);
    return false;
}

// Once a picture is decoded, later calls get it whatever `fileName` they pass, until SetContent
// replaces the bytes. The pointer stays owned by this object.
const QImage* TssQstCellInfo::GetPicture(const QString& fileName, QString* error)
{
    if (HasNoContent())
        return nullptr;
    // A null picture is a metafile refused once: every paint asks again.
    if (m_attachment->picture)
        return m_attachment->picture->isNull() ? nullptr : m_attachment->picture.get();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QByteArray format;
    switch (GraphicClassFromExtension(QLatin1Char('.') + suffix)) {
    case TGraphicClass::JPEG: format = "jpeg"; break;
    case TGraphicClass::Bitmap: format = "bmp"; break;
    case TGraphicClass::Icon: format = "ico"; break;
    case TGraphicClass::PNG: format = "png"; break;
    case TGraphicClass::Metafile: {
        TQstMetafile::TLimits limits;
        // At four bytes a pixel, 256 MB allows 67,108,864 pixels, the same bound the other formats
        // meet below.
        limits.MaxPixels = int64_t(PictureAllocationLimitMB) * 1024 * 1024 / 4;
        TQstMetafile metafile(m_attachment->content, *TQstMetafile::KindOf(suffix), limits);
        m_attachment->picture = std::make_unique<QImage>(metafile.Render());
        if (m_attachment->picture->isNull()) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(fileName, metafile.Refusal());
            return nullptr;
        }
        return m_attachment->picture.get();
    }
    case TGraphicClass::None: return nullptr;
    }
    QBuffer buffer(&m_attachment->content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The extension alone chooses the decoder, so bytes of another format fail to read instead of
    // being recognised by their content.
    reader.setDecideFormatFromContent(false);
    // The bytes come from the document: their size is checked before any pixel is allocated.
    const QSize size = reader.size();
    // Computed in 64 bits, so large sides cannot overflow an int. 8000 x 8000 needs 256,000,000
    // bytes and passes the limit of 268,435,456, while 10000 x 8000 needs 320,000,000 and is
    // refused. When the reader cannot tell the size, the decision is left to the read itself.
    const int64_t bytes = int64_t(std::max(0, size.width())) * std::max(0, size.height()) * 4;
    if (size.isValid() && bytes > int64_t(PictureAllocationLimitMB) * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("%1: picture of %2 x %3 pixels is too large")
                         .arg(fileName)
                         .arg(size.width())
                         .arg(size.height());
        return nullptr;
    }
    QImage image;
    // Unlike a refused metafile, this failure is not remembered: the next call decodes again and
    // reports the error again.
    if (!reader.read(&image) || image.isNull()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, reader.errorString());
        return nullptr;
    }
    m_attachment->picture = std::make_unique<QImage>(std::move(image));
    return m_attachment->picture.get();
}
