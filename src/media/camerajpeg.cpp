#include "media/camerajpeg.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports a fatal error by calling error_exit, which must not return. It leaves through
// longjmp back into the step that called libjpeg. Each step is a plain function holding nothing
// that needs destruction, so the jump skips no destructor; C++ code runs only between steps.
struct TJpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct TJpegState {
    jpeg_decompress_struct info;
    TJpegError error;
    bool created = false;
    bool headerRead = false;
};

namespace {

void FailJpeg(j_common_ptr info)
{
    auto* err = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are not printed. A picture cut short in its data shows what arrived and grey below,
// as the picture readers always did: a camera that sends such pictures now and then keeps its
// stream instead of being reconnected for each.
void JpegMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

bool StartJpeg(TJpegState* s, const unsigned char* data, unsigned long size)
{
    s->info.err = jpeg_std_error(&s->error.pub);
    s->error.pub.error_exit = FailJpeg;
    s->error.pub.emit_message = JpegMessage;
    s->error.message[0] = '\0';
    if (setjmp(s->error.jump))
        return false;
    jpeg_create_decompress(&s->info);
    s->created = true;
    jpeg_mem_src(&s->info, data, size);
    jpeg_read_header(&s->info, TRUE);
    return true;
}

bool StartJpegOutput(TJpegState* s, unsigned int denominator)
{
    if (setjmp(s->error.jump))
        return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    s->info.out_color_space = JCS_EXT_BGRA;
#else
    s->info.out_color_space = JCS_EXT_ARGB;
#endif
    s->info.scale_num = 1;
    s->info.scale_denom = denominator;
    jpeg_start_decompress(&s->info);
    return true;
}

bool ReadJpegLines(TJpegState* s, unsigned char* bits, std::size_t bytesPerLine)
{
    if (setjmp(s->error.jump))
        return false;
    while (s->info.output_scanline < s->info.output_height) {
        JSAMPROW row = bits + bytesPerLine * s->info.output_scanline;
        jpeg_read_scanlines(&s->info, &row, 1);
    }
    // Every line is in: whatever follows (the end marker, or nothing when a camera leaves it
    // out) is not read, and destroying the decompressor frees the rest.
    return true;
}

} // namespace

TJpegDecode::TJpegDecode(QByteArray data)
    : data_(std::move(data))
    , state_(std::make_unique<TJpegState>())
{
    // libjpeg reads ahead of the last lines' data: without an end marker there it would meet the
    // end of the bytes even in a whole picture some cameras send without one.
    if (!data_.endsWith("\xFF\xD9"))
        data_.append("\xFF\xD9", 2);
}

TJpegDecode::~TJpegDecode()
{
    if (state_->created)
        jpeg_destroy_decompress(&state_->info);
}

bool TJpegDecode::readHeader()
{
    if (state_->created)
        return state_->headerRead;
    state_->headerRead = StartJpeg(state_.get(), reinterpret_cast<const unsigned char*>(data_.constData()),
        static_cast<unsigned long>(data_.size()));
    return state_->headerRead;
}

QSize TJpegDecode::size() const
{
    if (!state_->headerRead)
        return {};
    return QSize(int(state_->info.image_width), int(state_->info.image_height));
}

bool TJpegDecode::plainColours() const
{
    if (!state_->headerRead)
        return false;
    const J_COLOR_SPACE c = state_->info.jpeg_color_space;
    return c == JCS_GRAYSCALE || c == JCS_YCbCr || c == JCS_RGB;
}

QImage TJpegDecode::decode(int denominator)
{
    if (!state_->headerRead || !plainColours()) {
        if (state_->error.message[0] == '\0')
            std::snprintf(
                state_->error.message, sizeof state_->error.message, "not a JPEG of grey or RGB colours");
        return {};
    }
    if (!StartJpegOutput(state_.get(), static_cast<unsigned int>(denominator)))
        return {};
    QImage image(int(state_->info.output_width), int(state_->info.output_height), QImage::Format_RGB32);
    if (image.isNull() || state_->info.output_components != 4) {
        std::snprintf(state_->error.message, sizeof state_->error.message, "no memory for %u x %u pixels",
            state_->info.output_width, state_->info.output_height);
        return {};
    }
    if (!ReadJpegLines(state_.get(), image.bits(), std::size_t(image.bytesPerLine())))
        return {};
    return image;
}

QString TJpegDecode::error() const
{
    return QString::fromLatin1(state_->error.message);
}
