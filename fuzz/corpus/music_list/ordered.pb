[Songs]
NumberOfSongs = 2
Ordered = 1

[Artists]
NumberOfArtists = 2
Artist1 = "Cinder Lane"
Artist2 = "Hollow Pines"

[Genres]
NumberOfGenres = 2
Genre1 = Rock
Genre2 = Punk

[Song 1]
Filename = Music\dust
Title = "Dust Devil"
Artist = 1
Genre = 1
Locked = 0

[Song 2]
Filename = Music\ridge
Title = "Ridge Line"
Artist = 2
Genre = 2
Locked = 0

