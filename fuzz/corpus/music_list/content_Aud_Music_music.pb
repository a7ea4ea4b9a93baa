[Songs]
NumberOfSongs = 3
Ordered = 0

[Song 1]
Filename = Music\dust_devil.wav
Title = "Dust Devil"
Artist = Kestrun
Genre = Rock
Locked = 0

[Song 2]
Filename = Music\night_heat.wav
Title = "Night Heat"
Artist = Kestrun
Genre = Funk
Locked = 0

[Song 3]
Filename = Music\full_throttle.wav
Title = "Full Throttle"
Artist = Kestrun
Genre = Rock
Locked = 0

