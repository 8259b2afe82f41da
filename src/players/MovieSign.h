#pragma once
// What stands over a movie's area while the movie is not showing: from the moment a movie is
// asked for until its first frame, a turning wheel and "Загрузка ролика…" (the player may take
// seconds to start); when it could not be shown, why, in its place. Clicks go through to the
// movie underneath.

#include <QTimer>
#include <QWidget>

#include <string>

class TMovieSign : public QWidget {
public:
    explicit TMovieSign(QWidget* parent);

    void ShowLoading();
    // The reason (Windows-1251) stays until the next load.
    void ShowFailure(const std::string& text);
    void Clear();

    bool IsLoading() const { return Loading; }
    // The text shown (Windows-1251); empty when nothing is.
    const std::string& Text() const { return Shown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Turn();

    bool Loading = false;
    std::string Shown;
    int Angle = 0;
    QTimer Wheel;
};
