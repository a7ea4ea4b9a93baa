; The five audio mixes of the sound options (docs/formats/audio_mix.md): levels in percent
; of the music, the effects, the crowd, the engines and the menus' effects and music.

[GameMix]
MusicVolume = 70
FXVolume = 80
CrowdVolume = 45
EngineVolume = 60
UIFXVolume = 100
UIMusicVolume = 100

[RockMix]
MusicVolume = 100
FXVolume = 70
CrowdVolume = 40
EngineVolume = 50
UIFXVolume = 100
UIMusicVolume = 100

[NightMix]
MusicVolume = 45
FXVolume = 60
CrowdVolume = 25
EngineVolume = 45
UIFXVolume = 70
UIMusicVolume = 60

[EngineMix]
MusicVolume = 35
FXVolume = 80
CrowdVolume = 40
EngineVolume = 100
UIFXVolume = 100
UIMusicVolume = 80

[CustomMix]
MusicVolume = 70
FXVolume = 80
CrowdVolume = 45
EngineVolume = 60
UIFXVolume = 100
UIMusicVolume = 100
