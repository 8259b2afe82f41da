#include "players/QtMediaBackend.h"

#include "platform/Codec1251.h"
#include "platform/QtText.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>
#include <QWidget>

namespace {

TMediaFactory& Factory() {
    static TMediaFactory factory;
    return factory;
}

// How long a playing video's surface is given to let go of its last frame before it goes:
// deleting it at once blocks the window for about 300 ms while the sink waits for it.
constexpr int kVideoReleaseMs = 200;

} // namespace

void SetMediaFactory(TMediaFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<TMediaBackend> CreateMediaBackend(QWidget* display) {
    if (Factory())
        return Factory()(display);
    return std::make_unique<TQtMediaBackend>(display);
}

void ChooseMediaBackend() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

TQtMediaBackend::TQtMediaBackend(QWidget* display) : Display(display) {
    ChooseMediaBackend();
    MakePlayer();
}

void TQtMediaBackend::MakePlayer() {
    Player = std::make_unique<QMediaPlayer>();
    Audio = new QAudioOutput(Player.get());
    Player->setAudioOutput(Audio);
    if (Video)
        Player->setVideoOutput(Video.data());
    QMediaPlayer* player = Player.get();
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [this](QMediaPlayer::MediaStatus status) { StatusChanged(status); });
    QObject::connect(
        player, &QMediaPlayer::errorOccurred, player,
        [this](QMediaPlayer::Error error, const QString& text) { Failed(error, text); });
    QObject::connect(player, &QMediaPlayer::hasVideoChanged, player,
                     [this](bool available) { ShowVideo(available); });
    QObject::connect(player, &QMediaPlayer::durationChanged, player, [this](qint64) {
        if (Opened && OnLengthChanged)
            OnLengthChanged();
    });
}

TQtMediaBackend::~TQtMediaBackend() {
    OnLoaded = nullptr;
    OnLengthChanged = nullptr;
    OnError = nullptr;
    OnEnd = nullptr;
    OnNoVideo = nullptr;
    if (Video && Player->playbackState() == QMediaPlayer::PlayingState) {
        Player->pause();
        QEventLoop loop;
        QTimer::singleShot(kVideoReleaseMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The player goes before the surface it draws on.
    Player.reset();
    delete Video.data();
}

void TQtMediaBackend::Load(const std::string& hostPath, bool expectVideo) {
    // Cleared first: the same source again would be ignored, and the file must be read anew.
    Close();
    // A player whose file failed may still deliver the rest of that failure: a fresh one
    // answers for the new file alone (nothing plays on a failed one, so it goes at once).
    if (Reported || Player->error() != QMediaPlayer::NoError)
        MakePlayer();
    Reported = false;
    ExpectVideo = expectVideo;
    Loading = true;
    Player->setSource(
        QUrl::fromLocalFile(QFileInfo(QString::fromStdString(hostPath)).absoluteFilePath()));
}

void TQtMediaBackend::Close() {
    Loading = false;
    Opened = false;
    PlayWhenOpen = false;
    PositionWhenOpen = -1;
    if (Video)
        Video->hide();
    Player->setSource(QUrl());
}

QVideoWidget* TQtMediaBackend::VideoWidget() const {
    return Video;
}

bool TQtMediaBackend::HasVideo() const {
    return Opened && Player->hasVideo();
}

void TQtMediaBackend::Play() {
    if (Loading) {
        PlayWhenOpen = true;
        return;
    }
    // A player whose file failed claims to play while nothing happens: refused.
    if (!Opened)
        return;
    if (Player->mediaStatus() == QMediaPlayer::EndOfMedia)
        Player->setPosition(0);
    Player->play();
}

void TQtMediaBackend::Pause() {
    PlayWhenOpen = false;
    if (Opened)
        Player->pause();
}

void TQtMediaBackend::Stop() {
    PlayWhenOpen = false;
    PositionWhenOpen = -1;
    if (!Opened)
        return;
    // A stop after the end leaves the position there: the rewind is ours.
    Player->stop();
    Player->setPosition(0);
}

long long TQtMediaBackend::Position() const {
    return Opened ? Player->position() : 0;
}

void TQtMediaBackend::SetPosition(long long ms) {
    if (Loading)
        PositionWhenOpen = ms;
    else if (Opened)
        Player->setPosition(ms);
}

long long TQtMediaBackend::Length() const {
    return Opened ? Player->duration() : 0;
}

TMediaState TQtMediaBackend::State() const {
    if (!Opened)
        return TMediaState::Stopped;
    switch (Player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return TMediaState::Playing;
    case QMediaPlayer::PausedState:
        return TMediaState::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return TMediaState::Stopped;
}

void TQtMediaBackend::StatusChanged(QMediaPlayer::MediaStatus status) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        if (Loading)
            Opens();
        break;
    case QMediaPlayer::EndOfMedia:
        if (Opened && OnEnd)
            OnEnd();
        break;
    case QMediaPlayer::InvalidMedia:
        if (Loading || Opened)
            Failed(Player->error(), Player->errorString());
        break;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
        break;
    }
}

void TQtMediaBackend::Opens() {
    Loading = false;
    Opened = true;
    if (PositionWhenOpen >= 0)
        Player->setPosition(PositionWhenOpen);
    PositionWhenOpen = -1;
    if (OnLoaded)
        OnLoaded();
    if (PlayWhenOpen) {
        PlayWhenOpen = false;
        Player->play();
    }
    // Reported once the sound plays: the report may be a message the reader has to close.
    if (ExpectVideo && !Player->hasVideo() && OnNoVideo)
        OnNoVideo();
}

void TQtMediaBackend::Failed(QMediaPlayer::Error error, const QString& text) {
    // A missing file raises four errors at once: one report per load.
    if (error == QMediaPlayer::NoError || Reported || !(Loading || Opened))
        return;
    Reported = true;
    const bool opening = Loading;
    Loading = false;
    Opened = false;
    PlayWhenOpen = false;
    if (OnError)
        OnError(ReasonText(error, text), opening);
}

void TQtMediaBackend::ShowVideo(bool available) {
    if (!available) {
        if (Video)
            Video->hide();
        return;
    }
    if (!Display)
        return;
    if (!Video) {
        // The only surface of its container, filling it; the cheapest way to show the frames.
        Video = new QVideoWidget(Display);
        QLayout* layout = Display->layout();
        if (!layout) {
            layout = new QVBoxLayout(Display);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(Video);
        Player->setVideoOutput(Video.data());
    }
    Video->show();
}

std::string TQtMediaBackend::ReasonText(QMediaPlayer::Error error, const QString& text) {
    struct TKnown {
        const char* Text;
        const char* Reason;
    };
    // The GStreamer backend's texts as this machine showed them.
    static const TKnown known[] = {
        {"Resource not found", "файл не найден"},
        {"Could not determine type of stream", "формат файла не распознан"},
        {"Stream contains no data", "файл пуст"},
        {"missing a plug-in", "нет декодера для этого формата"},
        {"Could not open resource for reading", "файл не читается"},
        {"Could not decode stream", "файл повреждён"},
        {"Internal data stream error", "поток данных файла не читается"},
    };
    for (const TKnown& entry : known)
        if (text.contains(QLatin1String(entry.Text), Qt::CaseInsensitive))
            return cp1251::FromUtf8(entry.Reason);
    if (error == QMediaPlayer::AccessDeniedError)
        return cp1251::FromUtf8("нет доступа к файлу");
    if (!text.isEmpty())
        return FromQString(text);
    return error == QMediaPlayer::FormatError ? cp1251::FromUtf8("формат файла не поддерживается")
                                              : cp1251::FromUtf8("ошибка проигрывателя");
}
