// Small test videos made by the ffmpeg tool at test time, and FFmpeg's own decode of them as the oracle.
#include "support/test_video.h"

#include <QFile>
#include <QProcess>

extern "C" {
#include <libavformat/avformat.h>
}

namespace glyfex::test {

namespace {

// Stdout of an ffmpeg run; error is empty only when it started and exited normally with code 0.
struct Run {
    QByteArray out;
    QString error;
};

Run ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"),
                                                  QStringLiteral("-loglevel"), QStringLiteral("error")}
                                          + args);
    if (!p.waitForStarted(30000))
        return {{}, QStringLiteral("ffmpeg does not start")};
    QByteArray out;
    // Stdout is drained while ffmpeg runs, so raw frames written to it cannot fill the pipe and
    // stall the process; the read after the loop takes what arrived at exit.
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    out += p.readAllStandardOutput();
    // A crash or nonzero exit returns no output, only stderr, which -loglevel error keeps to error
    // messages.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {{}, QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(p.readAllStandardError())};
    return {out, {}};
}

} // namespace

QString runFfmpeg(const QStringList &args)
{
    return ffmpeg(args).error;
}

QString makeVideo(const QString &path, const QString &source, const QString &filters, int frames,
                  const QStringList &codec)
{
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
    if (!filters.isEmpty())
        args << QStringLiteral("-vf") << filters;
    // For example -f lavfi -i color=… -vf scale=… -frames:v 3 -c:v ffv1 -pix_fmt bgr0 out.avi.
    args << QStringLiteral("-frames:v") << QString::number(frames) << codec << path;
    return runFfmpeg(args);
}

QString cutPacksBeforeKeyframe(const QString &from, const QString &to, double fraction, int packs)
{
    constexpr int64_t kPack = 2048;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + from;
    const QByteArray bytes = in.readAll();
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(from).constData(), nullptr, nullptr) < 0)
        return QStringLiteral("FFmpeg cannot open ") + from;
    int64_t keyAt = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVPacket *packet = av_packet_alloc();
        // Packets are read until the first video keyframe at a byte position at or past fraction
        // of the file size; a file without a video stream finds none.
        while (keyAt < 0 && packet && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY)
                && packet->pos >= int64_t(double(bytes.size()) * fraction))
                keyAt = packet->pos;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    // The keyframe's position is rounded down to its pack and moved back `packs` packs: keyAt
    // 1000000 and packs 2 give (488 − 2) × 2048 = 995328. A keyframe closer than that to the file
    // start fails.
    const int64_t start = (keyAt / kPack - packs) * kPack;
    if (keyAt < 0 || start < 0)
        return QStringLiteral("no keyframe to cut before in ") + from;
    QFile out(to);
    // The copy runs from start to the end of the file and must be written in full.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes.mid(qsizetype(start))) != bytes.size() - start)
        return QStringLiteral("cannot write ") + to;
    return {};
}

std::vector<uint8_t> ffmpegBgrFrames(const QString &path)
{
    // Every decoded frame once, none dropped or repeated, converted the way the player converts.
    const Run r = ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                          QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-sws_flags"),
                          QStringLiteral("bicubic"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr24"),
                          QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    // Any failure gives an empty vector, the same as a file with no frames.
    if (!r.error.isEmpty())
        return {};
    return std::vector<uint8_t>(r.out.begin(), r.out.end());
}

} // namespace glyfex::test
