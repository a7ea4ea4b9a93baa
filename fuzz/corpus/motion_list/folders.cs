[Motion1]
Name = Near
MOTfile = Fly
FX = none
FXTime = 0
FXDuration = 0
FXPct = 50
MessageTime = 0

[Motion2]
Name = Dive
MOTfile = Dive
FX = fade
FXTime = 9
FXDuration = 2
FXPct = 50
MessageTime = 9
Message = Late

