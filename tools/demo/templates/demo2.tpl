# Demonstration 2: an office (design one, light colour scheme). Format as in demo1.tpl.
setting startpage 1
setting design_pref 1001
setting md5 demo2

frame type=h id=1 baseframeid=3
  frame type=p pt=x pv=360 pm=0 id=2 target=3 page=1
  frame type=p pt=r pm=200 id=3 target=-1 page=2

page 1 @office extra=Image=IM120
  time @demo_running_time extra=date=0,halfheight=1
  subpage value=2
  subpage value=3
  subpage value=4
  subpage value=5
  subpage value=6
  subpage value=7
  subpage value=8
  subpage value=9
  subpage value=10
  subpage value=11
  subpage value=12
  subpage value=13

page 2 @office_floor_plan iex=1 extra=Image=IM121,fgImageID=400016,poss=80
  subpage @reception value=3 raw=posx=120,posy=820,pfgicon0=545-0-0,pfgicon1=545-0-0
  subpage @open_office value=4 raw=posx=420,posy=300,pfgicon0=122-0-0,pfgicon1=122-0-0
  subpage @meeting_room value=5 raw=posx=820,posy=260,pfgicon0=124-0-0,pfgicon1=124-0-0
  subpage @kitchenette_and_washrooms value=7 raw=posx=820,posy=600,pfgicon0=126-0-0,pfgicon1=126-0-0
  dimmer @reception_lights status=10 send=0/4/2 raw=posx=200,posy=650,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @desk_group_a status=1 send=0/0/8 raw=posx=320,posy=180,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @desk_group_b status=3 send=0/0/3 raw=posx=520,posy=180,pfgicon0=1-0-0,pfgicon1=2-0-0
  dimmer @meeting_spots status=4 send=1/3/2 raw=posx=720,posy=150,pfgicon0=1-0-0,pfgicon1=2-0-0
  switch @projector status=22 send=1/3/30 raw=posx=920,posy=380,pfgicon0=21-0-0,pfgicon1=22-0-0
  tempc @room_temperature status=65 extra=decimals=1 raw=posx=480,posy=560

page 3 @reception extra=Image=IM545
  dimmer @reception_lights status=10 send=0/4/2
  switch @entrance_light status=40 send=0/4/0
  switch @sliding_door status=21 send=0/4/7 extra=confirm=1
  switch @doorbell_silent status=19 send=0/4/5
  tempc @room_temperature status=65 extra=decimals=1
  camera @entrance extra=size=640x480,demonr=1,noWarning=1

page 4 @open_office extra=Image=IM122
  groupheader @lighting
  dimmer @desk_group_a status=1 send=0/0/8
  dimmer @desk_group_b status=3 send=0/0/3
  dimmer @window_row status=8 send=0/0/13 extra=TextTop
  switch @ceiling_lights status=32 send=0/0/1 extra=SW001
  groupheader @equipment
  switch @printers status=33 send=0/0/11
  switch @presentation_screen status=34 send=0/0/6
  switch @sockets status=75 send=0/0/16
  switch @blinds status=74 send=2/1/1 extra=SW028
  sendvalue @open_office_off send=4/0/5 value=1 extra="1.001IM113 left,confirm=1"

page 5 @meeting_room extra=Image=IM124
  dimmer @meeting_spots status=4 send=1/3/2
  dimmer @wall_washers status=2 send=1/3/7
  dimmer @table_light status=68 send=1/3/12
  switch @ceiling_light status=43 send=1/3/0
  switch @whiteboard_light status=41 send=1/3/10
  switch @projector status=22 send=1/3/30 extra=SW014
  switch @curtains status=73 send=2/1/0 extra=SW026
  rgb @mood_light status=0 extra=RSt=87,GSt=86,BSt=85,RSg=5/0/3,GSg=5/0/2,BSg=5/0/1
  iconrow @meeting_scenes extra="nroficons=2,icon0bgcu=design01buttonbg,icon0bgcs=design01buttonbg,icon0icim=117-0-0,icon0isim=117-0-1,icon0type=se,icon0sceneid=77,icon0stat=23-eq-77-i,icon1bgcu=design01buttonbg,icon1bgcs=design01buttonbg,icon1icim=115-0-0,icon1isim=115-0-1,icon1type=se,icon1sceneid=23,icon1stat=23-eq-23-i"
  sendvalue @meeting_room_off send=4/0/4 value=1 extra="1.001IM113 left"

page 6 @directors_office extra=Image=IM125
  dimmer @desk_lamp status=5 send=1/3/17
  dimmer @ceiling_light status=6 send=1/3/22
  dimmer @cabinet_light status=7 send=1/3/27 extra=noonoff=1
  switch @coffee_machine status=42 send=1/3/5
  switch @air_purifier status=44 send=1/3/15
  switch @sound_system status=45 send=1/3/20
  switch @do_not_disturb status=46 send=1/3/25 extra=SW013
  tempcontrol @set_point status=67 send=4/0/2 extra=ct=65,st=0.5,minval=12,maxval=28,decimals=1

page 7 @kitchenette_and_washrooms extra=Image=IM126
  groupheader @kitchenette
  dimmer @counter_light status=9 send=0/1/2
  switch @ceiling_light status=35 send=0/1/0
  switch @dishwasher status=20 send=0/1/5
  switch @water_boiler status=28 send=1/2/0
  groupheader @washrooms
  dimmer @washroom_light status=17 send=1/2/2
  dimmer @mirror_light status=70 send=1/2/7
  switch @ventilation status=29 send=1/2/5

page 8 @server_room extra=Image=IM127
  dimmer @rack_lighting status=13 send=0/2/2
  switch @server_room_light status=39 send=0/2/0
  switch @backup_power_test status=76 send=0/2/5 extra=confirm=1
  freevalue @current_power status=63 extra=units=*s;W,decimals=0
  humid @humidity status=66 extra=decimals=0
  graph @power_consumption value=93 extra="yname={hex:@unit_watt},EID=93,EIW=96"

page 9 @climate extra=Image=IM109
  tempcontrol @set_point status=67 send=4/0/2 extra=ct=65,st=0.5,minval=12,maxval=28,decimals=1
  iconrow @heating_mode extra="nroficons=6,icon0bgcu=design01buttonbg,icon0bgcs=design01buttonbg,icon0icim=201-0-0,icon0isim=201-0-1,icon0slgr=4/0/3,icon0sles=5.010,icon0slva=0,icon0usgr=4/0/3,icon0uses=5.010,icon0usva=0,icon0stat=78-eq-0-i,icon1bgcu=design01buttonbg,icon1bgcs=design01buttonbg,icon1icim=202-0-0,icon1isim=202-0-1,icon1slgr=4/0/3,icon1sles=5.010,icon1slva=1,icon1usgr=4/0/3,icon1uses=5.010,icon1usva=1,icon1stat=78-eq-1-i,icon2bgcu=design01buttonbg,icon2bgcs=design01buttonbg,icon2icim=203-0-0,icon2isim=203-0-1,icon2slgr=4/0/3,icon2sles=5.010,icon2slva=2,icon2usgr=4/0/3,icon2uses=5.010,icon2usva=2,icon2stat=78-eq-2-i,icon3bgcu=design01buttonbg,icon3bgcs=design01buttonbg,icon3icim=204-0-0,icon3isim=204-0-1,icon3slgr=4/0/3,icon3sles=5.010,icon3slva=3,icon3usgr=4/0/3,icon3uses=5.010,icon3usva=3,icon3stat=78-eq-3-i,icon4bgcu=design01buttonbg,icon4bgcs=design01buttonbg,icon4icim=205-0-0,icon4isim=205-0-1,icon4slgr=4/0/3,icon4sles=5.010,icon4slva=4,icon4usgr=4/0/3,icon4uses=5.010,icon4usva=4,icon4stat=78-eq-4-i,icon5bgcu=design01buttonbg,icon5bgcs=design01buttonbg,icon5icim=206-0-0,icon5isim=206-0-1,icon5slgr=4/0/3,icon5sles=5.010,icon5slva=5,icon5usgr=4/0/3,icon5uses=5.010,icon5usva=5,icon5stat=78-eq-5-i"
  tempc @room_temperature status=65 extra=decimals=1
  tempc @outside_temperature status=59 extra=decimals=1
  humid @humidity status=66 extra=decimals=0
  wind @wind_speed status=64 extra=decimals=1
  press @air_pressure status=88 extra=units=*s;hPa,factor=0.01,decimals=1
  inten @brightness status=61 extra=decimals=0
  graph @outside_temperature_history value=89 extra="yname={hex:@unit_celsius},EIW=89,EID=91,showMinMax=yes"
  graph @room_temperature_history value=90 extra="yname={hex:@unit_celsius},EID=90,EIW=92"

page 10 @energy extra=Image=IM110
  freevalue @current_power status=63 extra=units=*s;W,decimals=0
  freevalue @electricity_meter status=60 extra=units=*s;kWh,decimals=0
  freevalue @gas_meter status=62 extra=units=*s;m*3;,decimals=0
  graph @power_consumption value=93 extra="yname={hex:@unit_watt},EID=93,EIW=96,bar=yes"
  graph @humidity value=94 extra="yname={hex:@unit_percent},EIW=94"
  graph @wind_speed value=95 extra="yname={hex:@unit_wind},EIW=95"

page 11 @security extra=Image=IM130
  camera @entrance extra=size=640x480,demonr=1,noWarning=1
  camera @car_park extra=size=640x480,demonr=2,noWarning=1
  camera @loading_bay extra=size=640x480,demonr=3,noWarning=1
  switch @car_park_lights status=71 send=0/5/0
  switch @barrier status=18 send=2/1/31 extra=confirm=1
  switch @alarm_system status=58 send=2/1/12 extra=confirm=1
  switch @sun_screens status=72 send=2/0/1 extra=SW027

page 12 @scenes_and_central_functions extra=Image=IM131
  groupheader @scenes
  sendvalue @scene_meeting extra="5.010IM115 left,sceneID=23"
  sendvalue @scene_presentation extra="5.010IM117 left,sceneID=77"
  sendvalue @scene_lunch extra="5.010IM112 left,sceneID=47"
  sendvalue @scene_cleaning extra="5.010IM114 left,sceneID=24"
  sendvalue @scene_morning extra="5.010IM118 left,sceneID=54"
  sendvalue @scene_evening extra="5.010IM116 left,sceneID=51"
  freevalue @last_scene status=23 extra=decimals=0
  groupheader @central_functions
  sendvalue @good_morning send=4/0/8 value=1 extra="1.001IM119 left"
  sendvalue @lounge_off send=4/0/6 value=1 extra="1.001IM113 left"
  sendvalue @all_off send=4/0/7 value=1 extra="1.001IM113 left,confirm=1"

page 13 @lounge extra=Image=IM132
  dimmer @wall_lights status=14 send=1/1/2
  dimmer @spots status=15 send=1/1/7
  dimmer @floor_lamps status=16 send=1/1/17
  switch @colour_wall status=38 send=1/1/0
  switch @ceiling_fan status=37 send=1/1/5 extra=SW021
  switch @night_light status=36 send=1/1/15
  sendvalue @lounge_off send=4/0/6 value=1 extra="1.001IM113 left"
