#pragma once
// A picture whose pixels were decoded at build time (tool hx_embed_image): the
// program wraps them without reading or copying anything.

#include <QImage>

struct TEmbeddedImage {
    const quint32* Pixels;
    int Width;
    int Height;
    int Format; // a QImage::Format of 32 bits a pixel

    // A read-only image over the pixels; writing to it makes a copy first.
    QImage Image() const
    {
        return QImage(reinterpret_cast<const uchar*>(Pixels), Width, Height, Width * 4, QImage::Format(Format));
    }
};
