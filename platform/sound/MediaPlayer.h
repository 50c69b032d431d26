#pragma once
// The media player component: opens a sound file as a device, plays it once
// from the start without waiting for its end, stops it and tells its mode.
// A machine without an audio output (a server, a test run) or a file that
// does not exist makes Open raise EMediaError at once; nothing ever waits
// for a device. Everything the media back end does (setting up, reading the
// file, playing, stopping, tearing down) happens on a thread of the player's
// own, so no call here waits for it: a file whose content cannot be played
// is found out there, later, and the play is simply over (Mode goes back to
// mpStopped) without a word.
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Component.h"
#include "platform/base/Exceptions.h"

TAMBLIN_EXCEPTION(EMediaError, Exception);

enum TMPModes { mpNotReady, mpStopped, mpPlaying };

class TMediaPlayer : public TComponent {
 public:
  explicit TMediaPlayer(TComponent* AOwner);
  ~TMediaPlayer() override;

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }

  // Opens FileName (closing any device open before). Raises EMediaError
  // naming the file and the reason; the player is then closed.
  void Open();
  // Plays the open file once from its start; returns at once. Raises
  // EMediaError when nothing is open.
  void Play();
  // Stops playing; the file stays open.
  void Stop();
  // Releases the device; does nothing when none is open.
  void Close();

  // mpNotReady while nothing is open; mpPlaying from Play until the sound
  // has ended, failed or was stopped; mpStopped otherwise.
  TMPModes Mode() const;

 private:
  struct TImpl;
  std::string FFileName;
  std::unique_ptr<TImpl> FImpl;
};

// Test seam: players opened from now on run Hook on their sound thread
// before each command they carry out there. An empty function removes it.
void SetSoundCommandHook(std::function<void()> Hook);
