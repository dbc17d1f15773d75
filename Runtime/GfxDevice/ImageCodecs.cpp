/*
 * Encodes images to PNG and JPEG bytes and decodes such bytes, driving libpng and libjpeg through
 * callbacks that work on memory. Encoding first blits the image into a temporary RGB24 or RGBA32
 * copy, then hands its rows to the library, whose output is appended to the caller's vector.
 * Decoding reads the header, checks the size, asks the caller for a destination and writes the
 * rows into it. Fatal library errors longjmp to the setjmp in the routine that owns the codec,
 * which destroys it and returns false; objects with destructors are therefore built before that
 * setjmp.
 */
#include "Runtime/GfxDevice/ImageCodecs.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <jpeglib.h>
#include <jerror.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
// Both encoders collect their output here. Doubling keeps many small appends cheap: a full vector
// of 4096 bytes that needs 10 more reserves 8192.
void AppendToOutput(std::vector<uint8_t>& output, const uint8_t* bytes, size_t count)
{
    // Grows to the larger of twice the capacity and what is needed.
    if (output.size() + count > output.capacity())
        output.reserve(std::max(output.capacity() * 2, output.size() + count));
    output.insert(output.end(), bytes, bytes + count);
}

void PNGWrite(png_structp png, png_bytep data, png_size_t length)
{
    AppendToOutput(*static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png)), data, length);
}

// Bytes go straight into the vector, so there is nothing to flush. The function must still be
// passed, since libpng replaces a null one with a default that treats the io pointer as a FILE.
void PNGFlush(png_structp) {}

// Installed because libpng's default handler prints warnings to stderr.
void PNGIgnoreWarning(png_structp, png_const_charp) {}

// Library errors unwind to the routine that made the codec, quietly.
void PNGError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The read position in the caller's bytes: PNGRead moves data forward and lowers remaining by the
// same amount.
struct PNGReadState
{
    const uint8_t* data;
    size_t remaining;
};

void PNGRead(png_structp png, png_bytep out, png_size_t length)
{
    PNGReadState* state = static_cast<PNGReadState*>(png_get_io_ptr(png));
    if (length > state->remaining)
        png_error(png, "Read past the end of the data");
    // png_error does not return, so this copy is reached only when enough bytes remain.
    std::memcpy(out, state->data, length);
    state->data += length;
    state->remaining -= length;
}

// Writes into the libpng structures' jump buffer; volatile where setjmp requires it.
bool EncodePNGRows(const ImageReference& source, bool hasAlpha, std::vector<uint8_t>& output)
{
    // Null handlers select libpng's defaults, which print an error and then jump to the buffer set
    // up below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so its destructor still runs when an error returns through the branch
    // below.
    std::vector<png_bytep> rows(size_t(source.height));
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    output.reserve(output.size() + 4096);
    png_set_write_fn(png, &output, &PNGWrite, &PNGFlush);
    // Level 1 is zlib's fastest compression, traded for larger output.
    png_set_compression_level(png, 1);
    // libpng works out the length of a row from this colour type, so source must be RGBA32 when
    // hasAlpha is set and RGB24 otherwise; a mismatch would misread the rows.
    png_set_IHDR(png, info, png_uint_32(source.width), png_uint_32(source.height), 8,
                 hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The flip is done with row pointers alone, without moving pixels: in an image 4 high, file
    // row 0 points at memory row 3.
    for (int i = 0; i < source.height; ++i)
        rows[size_t(i)] = source.pixels + size_t(source.height - 1 - i) * size_t(source.rowBytes);
    png_write_rows(png, rows.data(), png_uint_32(source.height));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A library error unwinds to the routine that made the codec.
struct JPEGError
{
    // Must stay the first member: libjpeg holds a pointer to it, and JPEGErrorExit casts that
    // pointer back to the whole JPEGError.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it. The jump buffer must be set before the
// first library call that can fail, so both JPEG routines call setjmp before creating the codec.
void JPEGErrorExit(j_common_ptr info)
{
    JPEGError* error = reinterpret_cast<JPEGError*>(info->err);
    (*info->err->output_message)(info);
    longjmp(error->jump, 1);
}

// Replaces libjpeg's default output to stderr for errors and warnings alike.
void JPEGQuietMessage(j_common_ptr) {}

// What a decoder may spend on bytes from outside, whatever the file declares: the
// largest texture side, the memory of ancillary PNG chunks (texts, profiles) and their
// count, the working memory of the JPEG decoder (a progressive image keeps all its
// coefficients) and the number of progressive scans, each of which decodes the image again.
const png_uint_32 kMaxDecodedImageSide = 8192;
const png_alloc_size_t kMaxPNGChunkBytes = 1u << 20;
const png_uint_32 kMaxPNGAncillaryChunks = 128;
const long kMaxJPEGWorkingMemory = 128l << 20;
const int kMaxJPEGScans = 256;

// libjpeg calls this monitor repeatedly while it works. Scan 256 is still accepted; scan 257
// raises an error that leaves through JPEGErrorExit. The is_decompressor test comes first because
// the cast is valid only for a decompressor.
void JPEGLimitScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJPEGScans)
        ERREXIT(info, JERR_BAD_PROGRESSION);
}

const size_t kJPEGWorkBufferSize = 65535;

// Collects compressed bytes in a fixed buffer and passes them on to output. The manager must stay
// first, since the callbacks cast info->dest back to this type.
struct JPEGDestination
{
    jpeg_destination_mgr manager;
    std::vector<uint8_t>* output;
    std::vector<uint8_t> buffer;
    // Bytes left in buffer at the end of compression, set by JPEGTermDestination and appended by
    // EncodeImageToJPG.
    size_t pending;
};

void JPEGInitDestination(j_compress_ptr info)
{
    JPEGDestination* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    destination->manager.next_output_byte = destination->buffer.data();
    destination->manager.free_in_buffer = destination->buffer.size();
    destination->pending = 0;
}

boolean JPEGEmptyBuffer(j_compress_ptr info)
{
    JPEGDestination* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    // libjpeg calls this when the buffer is full and expects all of it to be written, whatever
    // free_in_buffer says at that moment. Returning FALSE instead of TRUE would suspend the
    // compression.
    AppendToOutput(*destination->output, destination->buffer.data(), destination->buffer.size());
    destination->manager.next_output_byte = destination->buffer.data();
    destination->manager.free_in_buffer = destination->buffer.size();
    return TRUE;
}

void JPEGTermDestination(j_compress_ptr info)
{
    JPEGDestination* destination = reinterpret_cast<JPEGDestination*>(info->dest);
    // Records the count without copying: with 65000 of the 65535 bytes free, 535 are pending.
    destination->pending = destination->buffer.size() - destination->manager.free_in_buffer;
}

// Memory source: on underrun it warns and supplies an end-of-image marker, so a
// truncated file decodes as far as it goes.
const JOCTET kFakeEOI[2] = {0xFF, JPEG_EOI};

// Nothing to prepare, because JPEGMemorySource has already set the pointer and the count.
void JPEGInitSource(j_decompress_ptr) {}

boolean JPEGFillInput(j_decompress_ptr info)
{
    // A warning does not jump out, so decoding goes on with the two marker bytes set below.
    // Returning FALSE would mean suspended input, which the decoding loop does not handle.
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kFakeEOI;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void JPEGSkipInput(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    // A skip may run past the real data. Skipping 10 with 4 left uses those 4, then takes marker
    // pairs until the last 2 are consumed below.
    while (size_t(count) > info->src->bytes_in_buffer)
    {
        count -= long(info->src->bytes_in_buffer);
        JPEGFillInput(info);
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= size_t(count);
}

void JPEGTermSource(j_decompress_ptr) {}

void JPEGMemorySource(j_decompress_ptr info, const uint8_t* data, size_t length)
{
    // Allocated in the codec's permanent pool, so jpeg_destroy_decompress frees it. This has to
    // follow jpeg_create_decompress, which sets up the pools and clears src. The data is
    // referenced, not copied, and must outlive the decode.
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    jpeg_source_mgr* source = info->src;
    source->init_source = &JPEGInitSource;
    source->fill_input_buffer = &JPEGFillInput;
    source->skip_input_data = &JPEGSkipInput;
    source->resync_to_restart = &jpeg_resync_to_restart;
    source->term_source = &JPEGTermSource;
    source->next_input_byte = data;
    source->bytes_in_buffer = length;
}

bool CheckDestination(const ImageReference& target, int width, int height, int format)
{
    // The row writers rely on this exact size and format. The stride is not compared, because rows
    // are addressed with the target's own rowBytes.
    return target.pixels != nullptr && target.width == width && target.height == height && target.format == format;
}
}

bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& output)
{
    if (image.pixels == nullptr)
        return false;
    // These three formats have no alpha and are written as RGB; all others, Alpha8 included,
    // become RGBA.
    const bool rgb = image.format == kTexFormatRGB24 || image.format == kTexFormatRGB565 || image.format == kTexFormatBGR24;
    const int format = rgb ? kTexFormatRGB24 : kTexFormatRGBA32;
    Image converted(image.width, image.height, format);
    // The copy has no pixels when the size is empty or the format is not a plain one.
    if (converted.pixels == nullptr || !BlitImage(converted, image, kImageBlitCopy))
        return false;
    if (!EncodePNGRows(converted, !rgb, output))
        return false;
    return !output.empty();
}

bool EncodeImageToPNGFile(const ImageReference& image, const std::string& path)
{
    std::vector<uint8_t> bytes;
    // A failed encode stops here, before the file is touched.
    return EncodeImageToPNG(image, bytes) && WriteBufferToFile(bytes.data(), bytes.size(), path);
}

bool EncodeImageToJPG(const ImageReference& image, std::vector<uint8_t>& output, int quality)
{
    if (image.pixels == nullptr)
        return false;
    // This libjpeg build takes pixels red first.
    Image converted(image.width, image.height, kTexFormatRGB24);
    if (converted.pixels == nullptr || !BlitImage(converted, image, kImageBlitCopy))
        return false;
    jpeg_compress_struct info;
    JPEGError error;
    // jpeg_std_error fills in the whole manager, so the replacements below must come after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JPEGErrorExit;
    error.manager.output_message = &JPEGQuietMessage;
    JPEGDestination destination;
    destination.output = &output;
    destination.buffer.resize(kJPEGWorkBufferSize);
    destination.pending = 0;
    // converted and destination are built above this point, so they are destroyed normally on the
    // error return. Output flushed before the error stays in the vector.
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    // Creation clears the structure except for err, so err is set before it and dest and the image
    // fields after it.
    jpeg_create_compress(&info);
    destination.manager.init_destination = &JPEGInitDestination;
    destination.manager.empty_output_buffer = &JPEGEmptyBuffer;
    destination.manager.term_destination = &JPEGTermDestination;
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(converted.width);
    info.image_height = JDIMENSION(converted.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, which must be set first.
    jpeg_set_defaults(&info);
    // libjpeg limits quality to 1 through 100. FALSE lets very low qualities use quantisation
    // values above 255.
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    for (int i = converted.height - 1; i >= 0; --i)
    {
        JSAMPROW row = converted.pixels + size_t(i) * size_t(converted.rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Full buffers were appended during compression; this adds the remainder, whose size is known
    // once jpeg_finish_compress has called JPEGTermDestination.
    AppendToOutput(output, destination.buffer.data(), destination.pending);
    jpeg_destroy_compress(&info);
    return true;
}

bool DecodeJPEGImage(const uint8_t* data, size_t length, const ImageDestination& destination)
{
    if (data == nullptr || length == 0)
        return false;
    jpeg_decompress_struct info;
    JPEGError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JPEGErrorExit;
    error.manager.output_message = &JPEGQuietMessage;
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Set after creation, which makes the memory manager, and before the header is read.
    info.mem->max_memory_to_use = kMaxJPEGWorkingMemory;
    jpeg_progress_mgr progress = {};
    progress.progress_monitor = &JPEGLimitScans;
    info.progress = &progress;
    JPEGMemorySource(&info, data, length);
    // TRUE makes a stream without an image an error, so data cut off inside the header ends in the
    // setjmp branch.
    jpeg_read_header(&info, TRUE);
    // Tested before jpeg_start_decompress, which allocates working memory according to the image
    // size.
    if (info.image_width > kMaxDecodedImageSide || info.image_height > kMaxDecodedImageSide)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    const uint64_t rowSize = uint64_t(info.output_width) * uint64_t(components);
    // Grey images give 1 component and ordinary colour images 3. CMYK images give 4 and are
    // refused.
    if ((components != 1 && components != 3) || rowSize > INT32_MAX || info.output_height == 0 || info.output_width == 0 ||
        info.output_width > INT32_MAX || info.output_height > INT32_MAX)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int width = int(info.output_width), height = int(info.output_height);
    const ImageReference target = destination(width, height, kTexFormatRGB24);
    if (!CheckDestination(target, width, height, kTexFormatRGB24))
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // One row for grey images, taken from the image pool so that it is freed with the codec on the
    // error path too.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, JDIMENSION(rowSize), 1);
    while (info.output_scanline < info.output_height)
    {
        // Read before jpeg_read_scanlines, which advances output_scanline and so also drives the
        // loop.
        const int line = int(info.output_scanline);
        uint8_t* out = target.pixels + size_t(height - 1 - line) * size_t(target.rowBytes);
        // Colour lines land in their texture row directly (this build reads red first).
        if (components == 3)
        {
            JSAMPROW direct = out;
            jpeg_read_scanlines(&info, &direct, 1);
            continue;
        }
        jpeg_read_scanlines(&info, row, 1);
        const uint8_t* in = row[0];
        // Each grey value is repeated as red, green and blue to fill the RGB24 row.
        for (int x = 0; x < width; ++x)
            out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = in[x];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool DecodePNGImage(const uint8_t* data, size_t length, const ImageDestination& destination)
{
    // The length is tested first because the signature check reads 8 bytes; png_sig_cmp returns 0
    // on a match.
    if (data == nullptr || length < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &PNGError, &PNGIgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PNGReadState state{data, length};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, &PNGRead);
    // libpng raises an error for a larger width or height while reading the header, before a
    // destination is requested.
    png_set_user_limits(png, kMaxDecodedImageSide, kMaxDecodedImageSide);
    png_set_chunk_malloc_max(png, kMaxPNGChunkBytes);
    png_set_chunk_cache_max(png, kMaxPNGAncillaryChunks);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // The transforms from here to png_read_update_info bring every PNG type to 8-bit A, R, G, B:
    // 16-bit samples are reduced, smaller ones expanded, palettes and grey turned into RGB, and
    // tRNS transparency into alpha.
    png_set_strip_16(png);
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Swapping moves existing alpha to the front, while the filler adds 0xFF in front of pixels
    // without alpha. Opaque red thus becomes FF FF 00 00 either way.
    png_set_swap_alpha(png);
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double gamma = 0.0;
    // Files without a gAMA chunk keep their sample values as stored.
    if (png_get_gAMA(png, info, &gamma))
        png_set_gamma(png, 2.0, gamma);
    // Gives 7 passes for an interlaced file, otherwise 1.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size counts the transforms only after png_read_update_info. A width of 100 must give
    // 400 bytes, or libpng would write rows that do not fit ARGB32. png_error leads to the shared
    // cleanup above.
    if (height >= (1u << 30) || width > INT32_MAX || png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "Unexpected image layout");
    const ImageReference target = destination(int(width), int(height), kTexFormatARGB32);
    if (!CheckDestination(target, int(width), int(height), kTexFormatARGB32))
        png_error(png, "No destination");
    rows.resize(height);
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = target.pixels + size_t(height - 1 - i) * size_t(target.rowBytes);
    // Each pass gets the same row pointers, because a later pass fills in pixels among those
    // already written.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, rows.data(), nullptr, height);
    // Reads on to the end chunk, so a file cut off after its pixels still fails, although the
    // destination has been filled by then.
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

const char* GetPNGLibraryVersion() { return PNG_LIBPNG_VER_STRING; }

int GetJPEGLibraryVersion() { return JPEG_LIB_VERSION; }
