[Songs]
NumberOfSongs = 3
Ordered = 0

[Song 1]
Filename = Music\dust
Title = "Dust Devil"
Artist = "Cinder Lane"
Genre = Rock
Locked = 0

[Song 2]
Filename = Music\ridge
Title = "Ridge Line"
Artist = "Hollow Pines"
Genre = Punk
Locked = 0

[Song 3]
Filename = Music\bonus
Title = "Bonus Lap"
Artist = "Cinder Lane"
Genre = Rock
Locked = 1

[PlayLists]
NumPlaylists = 2

[PlayList1]
Title = Favourites
Song = 2
Song = 1

[PlayList2]
Title = Everything
Song = 1
Song = 2
Song = 3

