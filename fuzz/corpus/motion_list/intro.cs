[Motion1]
Name = Fly
MOTfile = Fly
FX = fade
FXTime = -0.5
FXDuration = 1
FXPct = 50
MessageTime = 0.200000003
Message = "Welcome to the valley"

[Motion2]
Name = Dive
MOTfile = Dive
FX = motionblur
FXTime = 0
FXDuration = 0.5
FXPct = 60
MessageTime = 0

[Motion3]
Name = "Low Pass"
MOTfile = Fly
FX = depthoffield
FXTime = 0.25
FXDuration = 0
FXPct = 50
MessageTime = 5
Message = Go

[Motion4]
Name = Dive
MOTfile = Dive
FX = crossfade
FXTime = 0.100000001
FXDuration = 0.300000012
FXPct = 50
MessageTime = 0.100000001
Message = Again

