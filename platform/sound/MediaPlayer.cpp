#include "platform/sound/MediaPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QThread>
#include <QUrl>

#include <atomic>

#include "platform/base/SystemTextQt.h"

namespace {

[[noreturn]] void Fail(const std::string& fileName, const std::string& reason) {
  throw EMediaError("Cannot play " + fileName + ": " + reason);
}

std::function<void()>& SoundCommandHook() {
  static std::function<void()> hook;
  return hook;
}

// Plays are numbered; a play is over once this has reached its number.
// Only ever raised, from either thread.
void RaiseTo(std::atomic<unsigned>& Value, unsigned Number) {
  unsigned seen = Value.load();
  while (seen < Number && !Value.compare_exchange_weak(seen, Number)) {
  }
}

// The back end's player, on a thread of its own. Its calls wait for the
// media pipeline: a stop, a new source or a teardown of a file that cannot
// be decoded blocks for about a second while the pipeline gives up on it.
// The UI thread only posts commands here and reads how far the plays got.
class TSoundThread {
 public:
  TSoundThread() : FHook(SoundCommandHook()) {
    FThread.setObjectName(QStringLiteral("sound"));
    FHome.moveToThread(&FThread);
    FThread.start();
  }

  ~TSoundThread() {
    Post([this] {
      Release();
      QThread::currentThread()->quit();
    });
    FThread.wait();
  }

  TSoundThread(const TSoundThread&) = delete;
  TSoundThread& operator=(const TSoundThread&) = delete;

  void Open(const QUrl& Source) {
    Post([this, Source] {
      Release();
      FOutput = std::make_unique<QAudioOutput>();
      FPlayer = std::make_unique<QMediaPlayer>();
      if (!FPlayer->isAvailable()) return Release();
      FPlayer->setAudioOutput(FOutput.get());
      QMediaPlayer* player = FPlayer.get();
      // A back end may report a stream it cannot decode and still call itself
      // playing; such a sound is over.
      QObject::connect(player, &QMediaPlayer::errorOccurred, player, [this] { EndCurrent(); });
      QObject::connect(player, &QMediaPlayer::playbackStateChanged, player, [this](QMediaPlayer::PlaybackState s) {
        if (s == QMediaPlayer::StoppedState) EndCurrent();
      });
      QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::InvalidMedia || s == QMediaPlayer::EndOfMedia) EndCurrent();
      });
      FPlayer->setSource(Source);
    });
  }

  // Starts play number Number, unless it was stopped before it began.
  void Play(unsigned Number) {
    Post([this, Number] {
      if (FOver.load() >= Number) return;
      if (!Playable()) return RaiseTo(FOver, Number);
      FCurrent = Number;
      FPlayer->setPosition(0);
      FPlayer->play();
    });
  }

  void Stop() {
    Post([this] {
      if (Playable() && FPlayer->playbackState() != QMediaPlayer::StoppedState) FPlayer->stop();
    });
  }

  void Close() { Post([this] { Release(); }); }

  // The number of the last play that has ended, was stopped or never began.
  std::atomic<unsigned>& Over() { return FOver; }

 private:
  template <class F>
  void Post(F&& Command) {
    QMetaObject::invokeMethod(&FHome, [this, Command = std::forward<F>(Command)]() mutable {
      if (FHook) FHook();
      Command();
    }, Qt::QueuedConnection);
  }

  bool Playable() const {
    return FPlayer && FPlayer->error() == QMediaPlayer::NoError &&
           FPlayer->mediaStatus() != QMediaPlayer::InvalidMedia;
  }

  void EndCurrent() { RaiseTo(FOver, FCurrent); }

  // A player that failed is dropped without a stop: deleting it is quick.
  void Release() {
    FPlayer.reset();
    FOutput.reset();
  }

  const std::function<void()> FHook;
  QThread FThread;
  QObject FHome;  // lives in FThread; posted commands run there
  std::unique_ptr<QAudioOutput> FOutput;
  std::unique_ptr<QMediaPlayer> FPlayer;
  unsigned FCurrent = 0;  // sound thread only
  std::atomic<unsigned> FOver{0};
};

}  // namespace

struct TMediaPlayer::TImpl {
  TSoundThread Sound;
  bool Open = false;
  unsigned Asked = 0;  // the number of the last play asked for
};

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TComponent(AOwner) {}

TMediaPlayer::~TMediaPlayer() = default;

void TMediaPlayer::Open() {
  Close();
  if (FFileName.empty()) throw EMediaError("Cannot play a sound without a file name");
  QFileInfo file(SystemQString(FFileName));
  if (!file.isFile()) Fail(FFileName, "the file does not exist");
  if (!file.isReadable()) Fail(FFileName, "the file cannot be read");
  // Without an output device the multimedia back ends cannot even be set up
  // safely, so the player is never made then.
  if (QCoreApplication::instance() == nullptr || QMediaDevices::audioOutputs().isEmpty())
    Fail(FFileName, "there is no audio output device");
  if (!FImpl) FImpl = std::make_unique<TImpl>();
  FImpl->Sound.Open(QUrl::fromLocalFile(file.absoluteFilePath()));
  FImpl->Open = true;
}

void TMediaPlayer::Play() {
  if (!FImpl || !FImpl->Open) throw EMediaError("Cannot play: no sound file is open");
  FImpl->Sound.Play(++FImpl->Asked);
}

void TMediaPlayer::Stop() {
  if (!FImpl || !FImpl->Open) return;
  RaiseTo(FImpl->Sound.Over(), FImpl->Asked);
  FImpl->Sound.Stop();
}

void TMediaPlayer::Close() {
  if (!FImpl || !FImpl->Open) return;
  Stop();
  FImpl->Open = false;
  FImpl->Sound.Close();
}

TMPModes TMediaPlayer::Mode() const {
  if (!FImpl || !FImpl->Open) return mpNotReady;
  return FImpl->Sound.Over().load() < FImpl->Asked ? mpPlaying : mpStopped;
}

void SetSoundCommandHook(std::function<void()> Hook) { SoundCommandHook() = std::move(Hook); }
