#pragma once
// The media player on Qt Multimedia: a QMediaPlayer with an audio output always attached (a
// sound file fails without one), and, once a file shows it has a picture, a QVideoWidget filling
// the display container. The GStreamer backend is the one that works here (the program chooses it
// before the application exists).

#include "players/MediaBackend.h"

#include <QMediaPlayer>
#include <QPointer>

#include <memory>
#include <string>

class QAudioOutput;
class QVideoWidget;
class QWidget;

// Chooses Qt's GStreamer backend unless the environment already names one: the other one crashes
// in its audio thread without a sound server. Takes effect only before the first multimedia
// object exists (the program calls it before its application object; every player does too).
void ChooseMediaBackend();

class TQtMediaBackend : public TMediaBackend {
public:
    explicit TQtMediaBackend(QWidget* display);
    ~TQtMediaBackend() override;
    TQtMediaBackend(const TQtMediaBackend&) = delete;
    TQtMediaBackend& operator=(const TQtMediaBackend&) = delete;

    void Load(const std::string& hostPath, bool expectVideo) override;
    void Close() override;
    bool IsOpen() const override { return Opened; }
    bool IsLoading() const override { return Loading; }
    bool HasVideo() const override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    long long Position() const override;
    void SetPosition(long long ms) override;
    long long Length() const override;
    TMediaState State() const override;

    // The picture's surface, once the file showed it has one (frames can be counted on its
    // video sink; a grab of the window does not show them).
    QVideoWidget* VideoWidget() const;

    // Why a file failed, in the reader's words where the player's text is a known one.
    static std::string ReasonText(QMediaPlayer::Error error, const QString& text);

private:
    void MakePlayer();
    void StatusChanged(QMediaPlayer::MediaStatus status);
    void Failed(QMediaPlayer::Error error, const QString& text);
    void Opens();
    void ShowVideo(bool available);

    QPointer<QWidget> Display;
    QPointer<QVideoWidget> Video;
    std::unique_ptr<QMediaPlayer> Player;
    QAudioOutput* Audio = nullptr; // owned by the player
    bool Loading = false;
    bool Opened = false;
    bool Reported = false; // this load's failure was reported: the rest of its burst is not
    bool ExpectVideo = false;
    bool PlayWhenOpen = false;
    long long PositionWhenOpen = -1;
};
