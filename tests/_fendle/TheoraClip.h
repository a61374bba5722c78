// Test helper: small Ogg Theora clips made with libtheoraenc, one flat picture per frame.
#pragma once

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cliptest {

struct ClipOptions {
    int frames = 6;
    uint32_t rateNumerator = 25;
    uint32_t rateDenominator = 1;
    // Pages of a second, non-video logical stream between the video's pages.
    bool otherStream = false;
    // Chroma of every picture; 128, 128 is grey.
    int cb = 128;
    int cr = 128;
};

constexpr int kClipSide = 32;

// The luma of frame i: far enough apart that a lossy coder cannot blur two frames together.
inline int ClipLuma(int frame) { return 40 + 24 * (frame % 8); }

inline void AppendPages(ogg_stream_state& stream, std::string& out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

// A packet of the other stream: plain bytes no video decoder accepts.
inline void AddOtherPacket(ogg_stream_state& other, std::string& out, int number, bool first)
{
    static unsigned char bytes[16] = {'n', 'o', 't', ' ', 'v', 'i', 'd', 'e', 'o'};
    ogg_packet packet{};
    packet.packet = bytes;
    packet.bytes = sizeof(bytes);
    packet.b_o_s = first ? 1 : 0;
    packet.packetno = number;
    packet.granulepos = number;
    ogg_stream_packetin(&other, &packet);
    AppendPages(other, out, true);
}

inline std::string MakeClip(const ClipOptions& options)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = info.pic_width = kClipSide;
    info.frame_height = info.pic_height = kClipSide;
    info.fps_numerator = options.rateNumerator;
    info.fps_denominator = options.rateDenominator;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.pixel_fmt = TH_PF_420;
    info.quality = 63;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    ogg_stream_state video, other;
    ogg_stream_init(&video, 0x51);
    ogg_stream_init(&other, 0x52);
    std::string out;
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        // Each header on a page of its own, so a file can be cut between two of them.
        ogg_stream_packetin(&video, &packet);
        AppendPages(video, out, true);
        if (packet.b_o_s && options.otherStream)
            AddOtherPacket(other, out, 0, true);
    }
    th_comment_clear(&comment);
    AppendPages(video, out, true);
    std::vector<unsigned char> luma(kClipSide * kClipSide), cb(kClipSide * kClipSide / 4), cr(cb.size());
    for (int frame = 0; frame < options.frames; ++frame) {
        luma.assign(luma.size(), static_cast<unsigned char>(ClipLuma(frame)));
        cb.assign(cb.size(), static_cast<unsigned char>(options.cb));
        cr.assign(cr.size(), static_cast<unsigned char>(options.cr));
        th_ycbcr_buffer planes = {{kClipSide, kClipSide, kClipSide, luma.data()},
                                  {kClipSide / 2, kClipSide / 2, kClipSide / 2, cb.data()},
                                  {kClipSide / 2, kClipSide / 2, kClipSide / 2, cr.data()}};
        th_encode_ycbcr_in(encoder, planes);
        const int last = frame + 1 == options.frames;
        while (th_encode_packetout(encoder, last, &packet) > 0)
            ogg_stream_packetin(&video, &packet);
        AppendPages(video, out, true);
        if (options.otherStream)
            AddOtherPacket(other, out, frame + 1, false);
    }
    ogg_stream_clear(&video);
    ogg_stream_clear(&other);
    th_encode_free(encoder);
    return out;
}

} // namespace cliptest
